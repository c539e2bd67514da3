/*
 * Turns arcs that name their ends by id into guards and constants on the transitions. Each arc is
 * resolved to a pair of indices, the flows are sorted so that arcs between the same two nodes lie
 * side by side, and one pass sums each group and appends to its transition. The id table, the
 * places and the transitions must be complete beforehand. A second call on the same reading would
 * append the guards and updates again.
 */
#include "pnml/pnml_arcs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One arc between a place and a transition.
struct flow_t {
    unsigned transition = 0;
    unsigned place = 0;
    bool input = false;
    // Points into reading.arcs, which must not grow or be reordered while flows exist.
    const pnml_arc_t* arc = nullptr;
};

// The place or transition the arc's end `id` names.
const pnml_id_entry_t& arc_end(const pnml_source_t& source, const pnml_reading_t& reading, const pnml_arc_t& arc,
                               const char* end, std::string_view id)
{
    // The table holds no arc ids, so an arc that ends at another arc gets this first message; one
    // that ends at a page or the net gets the second.
    const pnml_id_entry_t* entry = reading.ids.find(id);
    if (!entry)
        refuse(source, arc.node,
               element_subject(arc.node) + ": " + end + " \"" + std::string(id) +
                   "\" names no place or transition of the net");
    if (entry->kind != pnml_kind_t::place && entry->kind != pnml_kind_t::transition)
        refuse(source, arc.node,
               element_subject(arc.node) + ": " + end + " \"" + std::string(id) + "\" is a " + kind_name(entry->kind) +
                   ", not a place or transition");
    return *entry;
}

flow_t resolve(const pnml_source_t& source, const pnml_reading_t& reading, const pnml_arc_t& arc)
{
    const pnml_id_entry_t& from = arc_end(source, reading, arc, "source", arc.source);
    const pnml_id_entry_t& to = arc_end(source, reading, arc, "target", arc.target);
    // arc_end lets only places and transitions through, so different kinds here mean exactly one
    // of each, and the kind of `from` alone settles the direction.
    if (from.kind == to.kind)
        refuse(source, arc.node,
               element_subject(arc.node) + ": joins " + kind_name(from.kind) + " \"" + std::string(arc.source) +
                   "\" to " + kind_name(to.kind) + " \"" + std::string(arc.target) +
                   "\" (an arc joins a place and a transition)");
    const bool input = from.kind == pnml_kind_t::place;
    // An arc from place 2 to transition 5 gives {5, 2, true}, the reverse arc {5, 2, false}: both
    // share one sort key.
    return {input ? to.index : from.index, input ? from.index : to.index, input, &arc};
}

// Adds the arc's weight to `sum`; refuses a sum past 32 bits.
void add_weight(const pnml_source_t& source, const pnml_reading_t& reading, const flow_t& flow, std::uint64_t& sum)
{
    // The sum is at most 4294967295 before each addition and a weight has 32 bits, so the 64-bit
    // sum cannot wrap before the test.
    sum += flow.arc->weight;
    if (sum <= UINT32_MAX)
        return;
    const std::string& place = reading.net.places[flow.place];
    const std::string& transition = reading.net.transitions[flow.transition].id;
    refuse(source, flow.arc->node,
           element_subject(flow.arc->node) + ": the arcs " +
               (flow.input ? "from place \"" + place + "\" to transition \"" + transition + "\""
                           : "from transition \"" + transition + "\" to place \"" + place + "\"") +
               " weigh more than 4294967295 together");
}

// The guards and updates of the flows [first, last), which share one
// transition and are sorted by place.
void add_flows(const pnml_source_t& source, pnml_reading_t& reading, std::vector<flow_t>::const_iterator first,
               std::vector<flow_t>::const_iterator last)
{
    // The range must not be empty, as its first flow is read before the loop tests the end.
    petri_transition_t& transition = reading.net.transitions[first->transition];
    while (first != last) {
        const unsigned place = first->place;
        std::uint64_t pre = 0, post = 0;
        // Input arcs of weight 2 and 1 with an output arc of weight 1 give pre = 3 and post = 1,
        // hence the guard p >= 3 and the constant -2. One arc of weight 1 each way gives the guard
        // p >= 1 and no update.
        for (; first != last && first->place == place; ++first)
            add_weight(source, reading, *first, first->input ? pre : post);
        if (pre > 0)
            transition.guards.push_back({place, static_cast<std::uint32_t>(pre)});
        // The casts come before the subtraction because post - pre in unsigned arithmetic would
        // wrap when post is smaller.
        if (post != pre)
            transition.updates.push_back(
                {0, place, {}, static_cast<std::int64_t>(post) - static_cast<std::int64_t>(pre)});
    }
}

} // namespace

void connect_pnml_arcs(pnml_source_t& source, pnml_reading_t& reading)
{
    std::vector<flow_t> flows;
    flows.reserve(reading.arcs.size());
    for (const pnml_arc_t& arc : reading.arcs) {
        source.tick();
        flows.push_back(resolve(source, reading, arc));
    }
    // By transition and place, each pair's arcs in the file's order (so
    // that a sum past 32 bits is blamed on the arc that passes it).
    std::stable_sort(flows.begin(), flows.end(), [](const flow_t& a, const flow_t& b) {
        return a.transition != b.transition ? a.transition < b.transition : a.place < b.place;
    });
    // Each range holds at least one flow, as add_flows needs. A transition without arcs has no
    // range and gets no guards or updates.
    for (auto first = flows.begin(); first != flows.end();) {
        source.tick();
        auto last = first;
        while (last != flows.end() && last->transition == first->transition)
            ++last;
        add_flows(source, reading, first, last);
        first = last;
    }
}
