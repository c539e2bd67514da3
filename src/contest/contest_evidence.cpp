/*
 * Writes the facts behind a contest answer as text lines, naming places and transitions by the
 * net's own strings instead of indexes. write_contest_question frames one question's block and
 * passes its facts to write_fact in stored order, which matters because a pump continues from the
 * run before it. Indexes go straight into the net's tables, so the facts must belong to this same
 * net.
 */
#include "contest/contest_evidence.h"

#include "petri/petri_net.h"

#include <algorithm>
#include <ostream>

const char* const contest_evidence_magic = "kestrel contest evidence 1";

namespace {

void write_weights(std::ostream& out, const petri_net_t& net, const place_weights_t& weights)
{
    for (const auto& [p, w] : weights)
        out << ' ' << net.places[p] << ':' << w;
}

void write_cube(std::ostream& out, const petri_net_t& net, const cube_refutation_t& cube)
{
    out << "cube " << cube.atoms.size() << '\n';
    for (const linear_atom_t& a : cube.atoms) {
        out << "atom " << a.bound;
        write_weights(out, net, a.terms);
        out << '\n';
    }
    out << "weights";
    // Atom weights carry no name: their position alone ties them to the atom lines above, and the
    // slash marks where the place weights begin.
    for (const std::int64_t z : cube.weights.atom_weights)
        out << ' ' << z;
    out << " /";
    write_weights(out, net, cube.weights.place_weights);
    out << '\n';
    if (cube.traps.traps.empty())
        return;
    out << "traps " << cube.traps.traps.size() << '\n';
    for (std::size_t i = 0; i < cube.traps.traps.size(); ++i) {
        out << "trap " << cube.traps.weights[i];
        for (const unsigned p : cube.traps.traps[i])
            out << ' ' << net.places[p];
        out << '\n';
    }
}

void write_fact(std::ostream& out, const petri_net_t& net, const contest_fact_t& f, bool about_places)
{
    // Index 0 is a valid place or transition, so only a negative `about` leaves the subject line
    // out.
    if (f.about >= 0)
        out << (about_places ? "place " + net.places[static_cast<unsigned>(f.about)]
                             : "transition " + net.transitions[static_cast<unsigned>(f.about)].id)
            << '\n';
    switch (f.kind) {
    case contest_fact_t::run:
    case contest_fact_t::pump:
        out << (f.kind == contest_fact_t::run ? "run " : "pump ") << f.transitions.size() << '\n';
        for (const unsigned t : f.transitions)
            out << "fire " << net.transitions[t].id << '\n';
        break;
    case contest_fact_t::refuted:
        out << "refuted " << f.cubes.size() << '\n';
        for (const cube_refutation_t& cube : f.cubes)
            write_cube(out, net, cube);
        break;
    case contest_fact_t::bound:
        out << "bound " << f.bound_certificate.bound << ' ' << f.bound_certificate.scale;
        write_weights(out, net, f.bound_certificate.weights);
        out << '\n';
        break;
    case contest_fact_t::explored:
        out << "explored " << f.markings << '\n';
        break;
    case contest_fact_t::certificate:
        // The line count is the number of line breaks, so a text with 3 breaks is announced as
        // `certificate 3`. A last line without its break would be left out of the count and run
        // into the next line written.
        out << "certificate " << std::count(f.certificate_text.begin(), f.certificate_text.end(), '\n') << '\n'
            << f.certificate_text;
        break;
    }
}

} // namespace

void write_contest_question(std::ostream& out, const petri_net_t& net, const std::string& id,
                            const std::string& answer, const contest_evidence_t& evidence, bool about_places)
{
    out << "question " << id << '\n' << "answer " << answer << '\n';
    for (const contest_fact_t& f : evidence.facts)
        write_fact(out, net, f, about_places);
    out << "end\n";
}
