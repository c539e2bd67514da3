/*
 * Judges evidence about a net and turns the answer into printed text and an exit status.
 * check_spec_main reads the net and the witness; the start of the witness text then picks one of
 * three routes: replaying a run on the net, checking a certificate over its places, or checking a
 * witness against the net's translation. Checks that give back text use an empty string for
 * success and otherwise the first reason for rejection, which becomes status 0 or 2. Status 1
 * comes from exceptions caught in check_spec_main.
 */
#include "check/net_check.h"

#include "check/tts_system.h"
#include "check/witness_check.h"
#include "netcert/net_certificate_check.h"
#include "spec/file_text.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <iostream>
#include <new>
#include <sstream>
#include <unordered_map>

namespace {

// Leaves out places without tokens, as the witness format does: counts {3, 0, 1} over places p, q,
// r read "p=3 r=1".
std::string marking_text(const petri_net_t& net, const marking_t& m)
{
    std::string out;
    for (std::size_t p = 0; p < m.size(); ++p)
        if (m[p] != 0)
            out += (out.empty() ? "" : " ") + net.places[p] + "=" + std::to_string(m[p]);
    return out.empty() ? "(empty)" : out;
}

// The marking of the witness as counts per place; an error text for an
// unknown place.
std::string resolve(const petri_net_t& net, const std::unordered_map<std::string, unsigned>& index,
                    const net_marking_text_t& text, marking_t& m)
{
    // Places the witness leaves out hold no token, so the marking starts at zero with one count
    // per place of the net.
    m.assign(net.places.size(), 0);
    for (const auto& [name, count] : text) {
        const auto it = index.find(name);
        if (it == index.end())
            return "unknown place \"" + name + "\"";
        m[it->second] = count;
    }
    return {};
}

// An init entry fixes a count or gives a lower bound: a marking with p=3 passes "p >= 1" but fails
// "p = 1". Every entry has to hold; a place without an entry may start with any count.
std::string check_initial(const petri_net_t& net, const marking_t& m)
{
    for (const petri_init_t& e : net.init) {
        const bool ok = e.at_least ? m[e.place] >= e.count : m[e.place] == e.count;
        if (!ok)
            return "the first marking is not initial: " + net.places[e.place] + " has " + std::to_string(m[e.place]) +
                   " token(s), init (line " + std::to_string(e.line) + ") asks " + (e.at_least ? ">= " : "= ") +
                   std::to_string(e.count);
    }
    return {};
}

// Tokens beyond an atom's count, or in places no atom names, do not matter; a cone without atoms
// is covered by any marking.
bool covers(const petri_cone_t& cone, const marking_t& m)
{
    for (const petri_atom_t& a : cone.atoms)
        if (m[a.place] < a.count)
            return false;
    return true;
}

// The search goes on past the first rule on the line, since several may share it, until one fires
// in `from` and gives exactly `to`.
bool some_rule_leads(const petri_net_t& net, unsigned line, const marking_t& from, const marking_t& to,
                     stop_poll_t& poll)
{
    poll.tick(1 + net.transitions.size() / 64 + from.size() / 64);
    for (const petri_transition_t& r : net.transitions)
        if (r.line == line)
            if (const std::optional<marking_t> next = fire_rule(r, from); next && *next == to)
                return true;
    return false;
}

} // namespace

// The order matters: names are resolved to full-length markings, then the lengths are compared,
// and only then are first, next and last markings used. A run without rules passes if its one
// marking is initial and covers the cone.
std::string check_net_witness(const petri_net_t& net, const net_witness_t& w, const stop_fn_t& stop)
{
    stop_poll_t poll(stop); // a marking resolved or a rule fired is a unit of work
    std::unordered_map<std::string, unsigned> index;
    for (unsigned p = 0; p < net.places.size(); ++p)
        index.emplace(net.places[p], p);
    std::vector<marking_t> ms(w.markings.size());
    for (std::size_t i = 0; i < ms.size(); ++i) {
        poll.tick(1 + net.places.size() / 64);
        if (std::string e = resolve(net, index, w.markings[i], ms[i]); !e.empty())
            return "marking " + std::to_string(i) + ": " + e;
    }
    // Three markings need two rules: step i goes from ms[i] to ms[i + 1] by rules[i], so this test
    // keeps the indexes below in bounds.
    if (ms.empty() || ms.size() != w.rules.size() + 1)
        return "the run has no markings or does not alternate with its rules";
    if (std::string e = check_initial(net, ms.front()); !e.empty())
        return e;
    for (std::size_t i = 0; i < w.rules.size(); ++i)
        if (!some_rule_leads(net, w.rules[i], ms[i], ms[i + 1], poll))
            return "step " + std::to_string(i + 1) + ": no rule at line " + std::to_string(w.rules[i]) + " leads from " +
                   marking_text(net, ms[i]) + " to " + marking_text(net, ms[i + 1]);
    for (const petri_cone_t& c : net.cones)
        if (c.line == w.cone && covers(c, ms.back()))
            return {};
    return "the last marking " + marking_text(net, ms.back()) + " covers no target cone at line " +
           std::to_string(w.cone);
}

witness_problem_t spec_witness_problem(const petri_net_t& net, const stop_fn_t& stop)
{
    const spec_tts_t tts = translate_spec(net, stop);
    witness_problem_t p;
    p.target.shared = tts.hit;
    p.target.locals = {tts.flag};
    return p;
}

namespace {

// The translation goes through its text form, from which parse_tts_text builds the system
// check_witness takes. translate_spec also runs in spec_witness_problem, so both calls must number
// the states alike for the target to fit this system.
tts_system_t translated_system(const petri_net_t& net, const stop_fn_t& stop)
{
    std::ostringstream text;
    write_spec_tts(text, net, translate_spec(net, stop));
    return parse_tts_text(text.str(), stop);
}

int check_net_form(const petri_net_t& net, const net_witness_t& w, const stop_fn_t& stop)
{
    if (const std::string reason = check_net_witness(net, w, stop); !reason.empty()) {
        std::cout << "witness rejected (the net's target): " << reason << std::endl;
        return 2;
    }
    std::cout << "witness confirmed: VERIFICATION FAILED (the net's target): a run of " << w.rules.size()
              << " rule(s) to a marking that covers the target cone at line " << w.cone << std::endl;
    return 0;
}

int check_net_certificate_form(const petri_net_t& net, const net_certificate_t& c, const stop_fn_t& stop)
{
    if (const std::string reason = check_net_certificate(net, c, stop); !reason.empty()) {
        std::cout << "witness rejected (the net's target): " << reason << std::endl;
        return 2;
    }
    std::cout << "witness confirmed: VERIFICATION SUCCESSFUL (the net's target): a certificate of "
              << net_certificate_size(c) << " marking(s) over the net's places" << std::endl;
    return 0;
}

int check_translated_form(const petri_net_t& net, const witness_t& w, const stop_fn_t& stop)
{
    const witness_problem_t problem = spec_witness_problem(net, stop);
    // Compared before the witness itself, because one that holds for another problem says nothing
    // about this net's target.
    if (!(w.problem == problem)) {
        std::cout << "witness rejected: it answers another problem than the net's target (" +
                         state_text(problem.target) + " from 0|0 with any number of threads)"
                  << std::endl;
        return 2;
    }
    if (const std::string reason = check_witness(translated_system(net, stop), w, stop); !reason.empty()) {
        std::cout << "witness rejected (the translated net): " << reason << std::endl;
        return 2;
    }
    std::cout << "witness confirmed: VERIFICATION "
              << (w.verdict == witness_verdict_t::unsafe ? "FAILED" : "SUCCESSFUL")
              << " (the translated net): " << witness_summary(w) << std::endl;
    return 0;
}

// Checks the witness read whole as `text`, in the form its first line names.
int check_witness_text(const petri_net_t& net, const std::string& path, const std::string& text,
                       const stop_fn_t& stop)
{
    std::istringstream in(text);
    // rfind with position 0 matches only at the very start, which makes it a prefix test. Text
    // with neither net heading goes to read_witness.
    if (text.rfind(net_witness_magic, 0) == 0)
        return check_net_form(net, read_naming(path, [&] { return read_net_witness(in, stop); }), stop);
    if (text.rfind(net_certificate_magic, 0) == 0)
        return check_net_certificate_form(net, read_naming(path, [&] { return read_net_certificate(in, stop); }),
                                          stop);
    return check_translated_form(net, read_naming(path, [&] { return read_witness(in, stop); }), stop);
}

} // namespace

int check_spec_main(const char* program, const std::string& spec_path, const std::string& witness_path,
                    const stop_fn_t& stop)
{
    try {
        const petri_net_t net = read_spec_file(spec_path, stop);
        // The witness is read whole, so that one from standard input ("-")
        // can be looked at twice like a file.
        return check_witness_text(net, witness_path, read_witness_text(witness_path, stop), stop);
    } catch (const std::bad_alloc&) {
        // Caught ahead of its base std::exception, whose handler would otherwise turn it into
        // status 1.
        throw; // out of memory: no answer, not an unreadable file
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << std::endl;
        return 1;
    }
}
