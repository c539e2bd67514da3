/*
 * Writes search states as text for graph nodes, in one of two forms chosen by whether a spec is
 * loaded. The constructor walks the spec's transitions once and notes which chain a shared state
 * lies in; a later call looks the shared state up there and puts that text before the marking.
 * Without a spec the map stays empty and states are written as plain numbers.
 */
#include "model/graph_label.h"

#include "model/spec_input.h"

namespace {

std::string tts_label(unsigned shared, const local_counts& counts, const std::vector<unsigned>& omegas)
{
    std::string text = std::to_string(shared) + "|";
    const char* separator = "";
    counts.for_each_thread([&](unsigned l) {
        text += separator + std::to_string(l);
        separator = ",";
    });
    for (std::size_t i = 0; i < omegas.size(); ++i)
        text += (i == 0 ? " omega " : ",") + std::to_string(omegas[i]);
    return text;
}

// The marking of the net's places that `counts` and `omegas` hold: locals
// 1..n are the places; 0 (POOL), SINK and FLAG are not.
std::string marking_label(const loaded_spec_t& s, const local_counts& counts, const std::vector<unsigned>& omegas)
{
    const std::size_t places = s.net.places.size();
    // Ordered by local, so the places come out in the net's order.
    std::map<unsigned, std::string> tokens;
    for (const local_count_t& e : counts)
        if (e.local >= 1 && e.local <= places)
            tokens[e.local] = std::to_string(e.count);
    // Runs after the counts, so a place found in both shows omega and not its number.
    for (unsigned l : omegas)
        if (l >= 1 && l <= places)
            tokens[l] = "omega";
    std::string marking;
    for (const auto& [local, count] : tokens)
        marking += (marking.empty() ? "" : ", ") + s.net.places[local - 1] + "=" + count;
    return marking;
}

} // namespace

// Holds a pointer to the loaded spec, not a copy, so the spec must stay loaded while the labels
// are in use.
graph_labels_t::graph_labels_t() : spec_(loaded_spec())
{
    if (!spec_)
        return;
    // A chain's states are the sources of its moves; IDLE lies between rules.
    const spec_tts_t& tts = spec_->tts;
    for (std::size_t i = 0; i < tts.transitions.size(); ++i) {
        const unsigned from = tts.transitions[i].s1;
        // The first move out of a shared state decides its text; further moves from it are
        // skipped.
        if (from == tts.idle || chain_of_.count(from))
            continue;
        const spec_origin_t& o = tts.origin[i];
        if (o.kind == spec_origin_t::rule)
            chain_of_[from] = "rule at line " + std::to_string(spec_->net.transitions[o.index].line);
        else if (o.kind == spec_origin_t::cone)
            chain_of_[from] = "cone at line " + std::to_string(spec_->net.cones[o.index].line);
        else
            chain_of_[from] = "init chain";
    }
    // Set after the loop, so it replaces any text the loop gave this state.
    chain_of_[tts.hit] = "target";
}

std::string graph_labels_t::operator()(unsigned shared, const local_counts& counts,
                                       const std::vector<unsigned>& omegas) const
{
    if (!spec_)
        return tts_label(shared, counts, omegas);
    const std::string marking = marking_label(*spec_, counts, omegas);
    const auto where = chain_of_.find(shared);
    // A state without an entry, such as IDLE, shows its marking alone.
    if (where == chain_of_.end())
        return marking.empty() ? "no tokens" : marking;
    return marking.empty() ? where->second : where->second + ": " + marking;
}

std::string dot_label(const std::string& label)
{
    std::string text = "\"";
    for (char c : label) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}
