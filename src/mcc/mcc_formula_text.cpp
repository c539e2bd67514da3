/*
 * Renders formulas, unions of cones and linear normal forms as text, building the pieces bottom-up
 * and then joining them. One joining helper serves all three public functions, so parentheses and
 * the words for empty lists come out alike.
 */
#include "mcc/mcc_formula_text.h"

namespace {

std::string places_text(const petri_net_t& net, const std::vector<unsigned>& places)
{
    // A sum over no places is 0; without this an atom over none would print as " >= 3" with
    // nothing on its left.
    if (places.empty())
        return "0";
    std::string text;
    for (unsigned p : places)
        text += (text.empty() ? "" : " + ") + net.places[p];
    return text;
}

std::string sum_text(const petri_net_t& net, const mcc_sum_t& sum)
{
    if (sum.places.empty())
        return std::to_string(sum.constant);
    // A constant of 0 is left out next to places: p1 with 0 prints "p1", with 1 "p1 + 1".
    return places_text(net, sum.places) + (sum.constant ? " + " + std::to_string(sum.constant) : "");
}

std::string joined(const std::vector<std::string>& parts, const char* empty, const char* separator)
{
    if (parts.empty())
        return empty;
    // A single part needs no parentheses, as no separator stands beside it.
    if (parts.size() == 1)
        return parts.front();
    std::string text = "(";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i ? separator : "") + parts[i];
    return text + ")";
}

// "p1 + p2 - p3", "-p3", "0".
std::string difference_text(const petri_net_t& net, const mcc_linear_atom_t& atom)
{
    std::string text;
    for (unsigned p : atom.plus)
        text += (text.empty() ? "" : " + ") + net.places[p];
    // The sign depends on whether a term is already written, so a list of subtracted places alone
    // starts with a bare "-".
    for (unsigned p : atom.minus)
        text += (text.empty() ? "-" : " - ") + net.places[p];
    return text.empty() ? "0" : text;
}

} // namespace

std::string mcc_formula_text(const petri_net_t& net, const mcc_formula_t& f)
{
    std::vector<std::string> parts;
    switch (f.kind) {
    case mcc_kind_t::truth:
        return "true";
    case mcc_kind_t::falsity:
        return "false";
    case mcc_kind_t::conjunction:
    case mcc_kind_t::disjunction: {
        const bool conjunction = f.kind == mcc_kind_t::conjunction;
        for (const mcc_formula_t& child : f.children)
            parts.push_back(mcc_formula_text(net, child));
        return joined(parts, conjunction ? "true" : "false", conjunction ? " & " : " | ");
    }
    case mcc_kind_t::negation:
        return "!" + mcc_formula_text(net, f.children.front());
    case mcc_kind_t::integer_le:
        // A constant on the left is turned round: 3 <= p1 + p2 prints as "p1 + p2 >= 3". With a
        // constant on the right as well, as in 3 <= p1 + 1, the order stays.
        if (f.left.places.empty() && f.right.constant == 0)
            return sum_text(net, f.right) + " >= " + sum_text(net, f.left);
        return sum_text(net, f.left) + " <= " + sum_text(net, f.right);
    case mcc_kind_t::fireable: {
        std::string text;
        // A transition without an id is shown by its index, such as "#4"; an empty list gives
        // "fireable()".
        for (unsigned t : f.transitions)
            text += (text.empty() ? "" : ", ") +
                    (net.transitions[t].id.empty() ? "#" + std::to_string(t) : net.transitions[t].id);
        return "fireable(" + text + ")";
    }
    }
    return "?";
}

std::string mcc_cones_text(const petri_net_t& net, const mcc_cone_set_t& cones)
{
    std::vector<std::string> disjuncts;
    for (const mcc_cone_t& cone : cones) {
        std::vector<std::string> atoms;
        for (const mcc_sum_atom_t& atom : cone.atoms)
            atoms.push_back(places_text(net, atom.places) + " >= " + std::to_string(atom.count));
        // A cone without atoms prints as true and a set without cones as false, matching what an
        // empty conjunction and an empty disjunction mean.
        disjuncts.push_back(joined(atoms, "true", " & "));
    }
    return joined(disjuncts, "false", " | ");
}

std::string mcc_linear_text(const petri_net_t& net, const mcc_linear_dnf_t& dnf)
{
    std::vector<std::string> disjuncts;
    for (const mcc_linear_cube_t& cube : dnf) {
        std::vector<std::string> atoms;
        for (const mcc_linear_atom_t& atom : cube.atoms)
            atoms.push_back(difference_text(net, atom) + " <= " + std::to_string(atom.bound));
        disjuncts.push_back(joined(atoms, "true", " & "));
    }
    return joined(disjuncts, "false", " | ");
}
