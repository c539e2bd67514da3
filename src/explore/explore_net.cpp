/*
 * Compiles a Petri net into flat arrays for the exploration. Each transition appends its needs,
 * constant changes, transfers and touched places to shared arrays, and the end of its share is
 * recorded, so that t owns the range from begin[t] to begin[t + 1]. The needs are then inverted
 * into an index of readers per place, and the initial counts are filled in last. An unknown place
 * or a conflicting update throws std::invalid_argument, so the caller never gets a partly built
 * net.
 */
#include "explore/explore_net.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

void check_place(const petri_net_t& net, unsigned place, const char* what)
{
    if (place >= net.places.size())
        throw std::invalid_argument(std::string("compile_net: ") + what + " names place " + std::to_string(place) +
                                    " of a net with " + std::to_string(net.places.size()));
}

// The needs of one transition: its guards and the tokens its decrements take,
// the larger where both name a place.
std::map<unsigned, tokens_t> needs_of(const petri_net_t& net, const petri_transition_t& tr)
{
    std::map<unsigned, tokens_t> need;
    for (const petri_atom_t& g : tr.guards) {
        check_place(net, g.place, "a guard");
        // A new entry starts at 0, so repeated guards on a place merge into the largest. Guards of
        // 2 and 5 together with a decrement of 3 give a need of 5.
        tokens_t& n = need[g.place];
        n = std::max<tokens_t>(n, g.count);
    }
    for (const petri_update_t& u : tr.updates) {
        check_place(net, u.place, "an update");
        if (u.constant < 0) {
            // -constant without overflow: INT64_MIN's magnitude fits a tokens_t.
            const tokens_t take = tokens_t(0) - static_cast<tokens_t>(u.constant);
            tokens_t& n = need[u.place];
            n = std::max(n, take);
        }
    }
    // A need of 0 is met by any count, so it would only add useless checks and readers.
    std::erase_if(need, [](const auto& e) { return e.second == 0; });
    return need;
}

// (origin, destination) of every transfer, ascending by origin.
std::vector<std::pair<unsigned, unsigned>> transfers_of(const petri_net_t& net, const petri_transition_t& tr)
{
    std::vector<std::pair<unsigned, unsigned>> moves;
    for (const petri_update_t& u : tr.updates)
        for (const unsigned y : u.sources) {
            check_place(net, y, "an origin");
            if (y == u.place)
                throw std::invalid_argument("compile_net: an update names its own place as an origin");
            moves.emplace_back(y, u.place);
        }
    // Sorting puts equal origins side by side, so comparing neighbours finds each duplicate. A
    // place may pass its tokens to one destination only.
    std::sort(moves.begin(), moves.end());
    for (std::size_t i = 1; i < moves.size(); ++i)
        if (moves[i].first == moves[i - 1].first)
            throw std::invalid_argument("compile_net: a place is an origin of two updates");
    return moves;
}

void compile_transition(const petri_net_t& net, const petri_transition_t& tr, explore_net_t& out)
{
    // This has to come first: needs_of checks the place of every guard and update, and the loop
    // over the constants below relies on that. The map also yields the needs in ascending order of
    // place, which the binary search in enabled_set_t::lost requires.
    for (const auto& [p, n] : needs_of(net, tr)) {
        out.need_place.push_back(p);
        out.need_count.push_back(n);
    }
    std::map<unsigned, std::int64_t> constants;
    // Updates with constant 0 are skipped, so a place may have several updates as long as at most
    // one of them has a nonzero constant.
    for (const petri_update_t& u : tr.updates)
        if (u.constant != 0 && !constants.emplace(u.place, u.constant).second)
            throw std::invalid_argument("compile_net: a place is updated twice by one transition");
    std::vector<unsigned> touched;
    for (const auto& [p, c] : constants) {
        out.constant_place.push_back(p);
        out.constant_value.push_back(c);
        touched.push_back(p);
    }
    const auto moves = transfers_of(net, tr);
    for (const auto& [from, to] : moves) {
        out.transfer_from.push_back(from);
        out.transfer_to.push_back(to);
        touched.push_back(from);
        touched.push_back(to);
    }
    // A place can be both changed by a constant and part of several transfers. A transfer from 2
    // to 5 with a constant at 5 collects 5, 2, 5, which becomes 2, 5.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    out.touched_place.insert(out.touched_place.end(), touched.begin(), touched.end());
    out.max_touched = std::max(out.max_touched, static_cast<unsigned>(touched.size()));
    out.max_transfers = std::max(out.max_transfers, static_cast<unsigned>(moves.size()));
}

void compile_readers(explore_net_t& out)
{
    std::vector<std::uint32_t> count(out.places + 1, 0);
    // Counting at p + 1 lets the running sum below give the start of each place's range. Needs at
    // places 0, 2 and 2 of a net with three places make reader_begin 0, 1, 1, 3.
    for (const unsigned p : out.need_place)
        ++count[p + 1];
    out.reader_begin.assign(out.places + 1, 0);
    for (unsigned p = 0; p < out.places; ++p)
        out.reader_begin[p + 1] = out.reader_begin[p] + count[p + 1];
    std::vector<std::pair<tokens_t, unsigned>> entries(out.need_place.size());
    // One write position per place, starting at the beginning of its range. The final end is left
    // out because it belongs to no place.
    std::vector<std::uint32_t> at(out.reader_begin.begin(), out.reader_begin.end() - 1);
    for (unsigned t = 0; t < out.transitions; ++t)
        for (std::uint32_t i = out.need_begin[t]; i < out.need_begin[t + 1]; ++i)
            entries[at[out.need_place[i]]++] = {out.need_count[i], t};
    for (unsigned p = 0; p < out.places; ++p)
        std::sort(entries.begin() + out.reader_begin[p], entries.begin() + out.reader_begin[p + 1]);
    out.reader.resize(entries.size());
    out.reader_need.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out.reader_need[i] = entries[i].first;
        out.reader[i] = entries[i].second;
    }
}

void compile_initial(const petri_net_t& net, explore_net_t& out)
{
    out.initial.assign(out.places, 0);
    // A place without an initial value starts at 0 and stays marked as not exact, so initial_exact
    // holds only if every place is given an exact value. If a place is listed twice, the last
    // entry counts.
    std::vector<char> exact(out.places, 0);
    for (const petri_init_t& i : net.init) {
        check_place(net, i.place, "an initial value");
        out.initial[i.place] = i.count;
        exact[i.place] = i.at_least ? 0 : 1;
    }
    out.initial_exact = std::all_of(exact.begin(), exact.end(), [](char e) { return e != 0; });
}

} // namespace

explore_net_t compile_net(const petri_net_t& net)
{
    explore_net_t out;
    out.places = static_cast<unsigned>(net.places.size());
    out.transitions = static_cast<unsigned>(net.transitions.size());
    // The leading 0 makes each begin array one longer than the number of transitions, so begin[t +
    // 1] exists for the last one too.
    out.need_begin.push_back(0);
    out.constant_begin.push_back(0);
    out.transfer_begin.push_back(0);
    out.touched_begin.push_back(0);
    for (const petri_transition_t& tr : net.transitions) {
        compile_transition(net, tr, out);
        out.need_begin.push_back(static_cast<std::uint32_t>(out.need_place.size()));
        out.constant_begin.push_back(static_cast<std::uint32_t>(out.constant_place.size()));
        out.transfer_begin.push_back(static_cast<std::uint32_t>(out.transfer_from.size()));
        out.touched_begin.push_back(static_cast<std::uint32_t>(out.touched_place.size()));
    }
    // The readers are derived from the needs of all transitions, so this has to wait until the
    // loop is through.
    compile_readers(out);
    compile_initial(net, out);
    return out;
}
