#include "spec/spec_text.h"

#include <vector>

namespace {

std::string atoms_text(const petri_net_t& net, const std::vector<petri_atom_t>& atoms)
{
    std::string out;
    for (const petri_atom_t& a : atoms) {
        if (!out.empty())
            out += ", ";
        out += net.places[a.place] + " >= " + std::to_string(a.count);
    }
    return out;
}

// "x' = x + y + ... + c": the place keeps its own tokens, as the rule reads
// it; an update that changes nothing is written "x' = 0", as files write
// the emptying of an origin.
std::string update_text(const petri_net_t& net, const petri_update_t& u)
{
    if (u.sources.empty() && u.constant == 0)
        return net.places[u.place] + "' = 0";
    std::string out = net.places[u.place] + "' = " + net.places[u.place];
    for (const unsigned y : u.sources)
        out += " + " + net.places[y];
    if (u.constant != 0)
        out += (u.constant < 0 ? " - " : " + ") + std::to_string(u.constant < 0 ? -u.constant : u.constant);
    return out;
}

} // namespace

std::string spec_rule_text(const petri_net_t& net, const petri_transition_t& rule)
{
    std::string out = atoms_text(net, rule.guards);
    out += out.empty() ? "->" : " ->";
    for (std::size_t i = 0; i < rule.updates.size(); ++i)
        out += (i == 0 ? " " : ", ") + update_text(net, rule.updates[i]);
    return out;
}

std::string spec_cone_text(const petri_net_t& net, const petri_cone_t& cone) { return atoms_text(net, cone.atoms); }

std::string spec_init_text(const petri_net_t& net)
{
    std::string out;
    for (const petri_init_t& e : net.init) {
        if (!out.empty())
            out += ", ";
        out += net.places[e.place] + (e.at_least ? " >= " : " = ") + std::to_string(e.count);
    }
    return out.empty() ? "(none)" : out;
}
