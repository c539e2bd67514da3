#include "relax/relax_chains.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace {

typedef __int128 wide_t;

// The shared states that are passed through: one move in, one move out, no
// horizontal move, neither initial nor a target's.
std::vector<char> passing_states(const relax_system_t& sys)
{
    std::vector<unsigned> in(sys.S, 0), out(sys.S, 0), horizontal(sys.S, 0);
    for (const relax_move_t& m : sys.moves)
        if (m.s1 == m.s2)
            ++horizontal[m.s1];
        else {
            ++out[m.s1];
            ++in[m.s2];
        }
    std::vector<char> passing(sys.S, 0);
    for (unsigned s = 0; s < sys.S; ++s)
        passing[s] = s != sys.i_shared && in[s] == 1 && out[s] == 1 && horizontal[s] == 0;
    for (unsigned s : sys.target_shared)
        if (s < sys.S)
            passing[s] = 0;
    return passing;
}

const relax_move_t& move_of(const relax_net_t& net, unsigned c)
{
    return net.system.moves[static_cast<std::size_t>(net.columns[c].move)];
}

bool moves_shared(const relax_net_t& net, unsigned c)
{
    return net.columns[c].role == column_role_t::move && move_of(net, c).s1 != move_of(net, c).s2;
}

// The chains: from each move that leaves a state not passed through into
// one that is, the moves up to the next state not passed through. Passing
// states that no chain reaches lie on a cycle of their own that the token
// never enters; they are kept as places.
std::vector<std::vector<unsigned>> find_chains(const relax_net_t& net, std::vector<char>& passing)
{
    std::vector<int> leaving(net.system.S, -1);
    for (unsigned c = 0; c < net.columns.size(); ++c)
        if (moves_shared(net, c) && passing[move_of(net, c).s1])
            leaving[move_of(net, c).s1] = static_cast<int>(c);
    std::vector<char> reached(net.system.S, 0);
    std::vector<std::vector<unsigned>> chains;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        if (!moves_shared(net, c) || passing[move_of(net, c).s1] || !passing[move_of(net, c).s2])
            continue;
        std::vector<unsigned> chain{c};
        for (unsigned s = move_of(net, c).s2; passing[s]; s = move_of(net, chain.back()).s2) {
            reached[s] = 1;
            chain.push_back(static_cast<unsigned>(leaving[s]));
        }
        chains.push_back(std::move(chain));
    }
    for (unsigned s = 0; s < net.system.S; ++s)
        passing[s] = passing[s] && reached[s];
    return chains;
}

void add_effect(std::vector<wide_t>& sum, std::vector<unsigned>& touched, std::span<const relax_entry_t> effect)
{
    for (const relax_entry_t& e : effect) {
        if (sum[e.place] == 0)
            touched.push_back(e.place);
        sum[e.place] += e.coef;
    }
}

// The weighed change of the locals that column c makes under y.
wide_t local_change(const relax_net_t& net, unsigned c, const std::vector<wide_t>& y)
{
    wide_t sum = 0;
    for (const relax_entry_t& e : net.effect(c))
        if (e.place >= net.system.S)
            sum += y[e.place] * e.coef;
    return sum;
}

// Weighs the inner states of one chain (see the header).
void weigh_chain(const relax_net_t& net, const std::vector<unsigned>& chain, const std::vector<char>& allowed,
                 bool decrease_first, std::vector<wide_t>& y)
{
    const std::size_t n = chain.size();
    // state(j): the shared place after step j (1-based), state(0) the start.
    auto state = [&](std::size_t j) { return j == 0 ? move_of(net, chain[0]).s1 : move_of(net, chain[j - 1]).s2; };
    std::size_t first_blocked = n + 1;
    for (std::size_t j = 1; j <= n; ++j)
        if (!allowed[chain[j - 1]]) {
            first_blocked = j;
            break;
        }
    auto keep_forward = [&](std::size_t j) { y[state(j)] = y[state(j - 1)] - local_change(net, chain[j - 1], y); };
    if (first_blocked > n) {
        // The whole chain: its steps change nothing but one, which takes
        // the chain's change: the first or the last.
        if (decrease_first)
            for (std::size_t j = n; j > 1; --j)
                y[state(j - 1)] = y[state(j)] + local_change(net, chain[j - 1], y);
        else
            for (std::size_t j = 1; j < n; ++j)
                keep_forward(j);
        return;
    }
    // A blocked chain: the steps before the block change nothing; after it,
    // each allowed step must not increase the sum, so the state before it
    // weighs at least the state after it plus the step's change, and a
    // blocked step bounds nothing (0 is enough).
    for (std::size_t j = 1; j < first_blocked; ++j)
        keep_forward(j);
    for (std::size_t j = n; j > first_blocked; --j)
        y[state(j - 1)] =
            allowed[chain[j - 1]] ? std::max<wide_t>(0, y[state(j)] + local_change(net, chain[j - 1], y)) : 0;
}

} // namespace

namespace {

// The places of `reduced`: every place but the inner shared states.
void number_places(relax_chains_t& out, const relax_net_t& net, const std::vector<char>& passing)
{
    out.reduced_place.assign(net.places, -1);
    for (unsigned p = 0; p < net.places; ++p)
        if (p >= net.system.S || !passing[p]) {
            out.reduced_place[p] = static_cast<int>(out.net_place.size());
            out.net_place.push_back(p);
        }
    out.inner = static_cast<unsigned>(net.places - out.net_place.size());
    out.reduced.places = static_cast<unsigned>(out.net_place.size());
}

// The columns of `reduced` in the net's order, a chain where its first move
// stands, each with the summed effect of what it stands for.
void merge_columns(relax_chains_t& out, const relax_net_t& net, const std::vector<std::vector<unsigned>>& chains,
                   const lp_stop_t& stop)
{
    relax_poll_t poll(stop);
    std::vector<int> chain_at(net.columns.size(), -1);
    std::vector<char> in_chain(net.columns.size(), 0);
    for (std::size_t i = 0; i < chains.size(); ++i) {
        chain_at[chains[i].front()] = static_cast<int>(i);
        for (unsigned c : chains[i])
            in_chain[c] = 1;
    }
    std::vector<wide_t> sum(net.places, 0);
    std::vector<unsigned> touched;
    for (unsigned c = 0; c < net.columns.size(); ++c) {
        poll.tick();
        if (in_chain[c] && chain_at[c] < 0)
            continue;
        std::vector<unsigned> members =
            chain_at[c] >= 0 ? chains[static_cast<std::size_t>(chain_at[c])] : std::vector<unsigned>{c};
        touched.clear();
        for (unsigned m : members)
            add_effect(sum, touched, net.effect(m));
        std::vector<relax_entry_t> effect;
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (unsigned p : touched) {
            assert((out.reduced_place[p] >= 0 || sum[p] == 0) && "a chain's inner states cancel");
            if (sum[p] != 0 && out.reduced_place[p] >= 0)
                effect.push_back({static_cast<unsigned>(out.reduced_place[p]), static_cast<int>(sum[p])});
            sum[p] = 0;
        }
        out.reduced.add_column(effect, {}, net.columns[c].role, net.columns[c].move);
        out.members.push_back(std::move(members));
    }
}

} // namespace

relax_chains_t contract_chains(const relax_net_t& net, bool contract, const lp_stop_t& stop)
{
    std::vector<char> passing(net.system.S, 0);
    std::vector<std::vector<unsigned>> chains;
    if (contract) {
        passing = passing_states(net.system);
        chains = find_chains(net, passing);
    }
    relax_chains_t out;
    number_places(out, net, passing);
    merge_columns(out, net, chains, stop);
    return out;
}

bool reduced_holds_shared(const relax_chains_t& chains, const relax_net_t& net, unsigned shared)
{
    return chains.reduced_place[net.shared_place(shared)] >= 0;
}

std::vector<char> reduced_allowed(const relax_chains_t& chains, const std::vector<char>& allowed)
{
    std::vector<char> out(chains.members.size(), 1);
    for (std::size_t c = 0; c < chains.members.size(); ++c)
        for (unsigned m : chains.members[c])
            out[c] = out[c] && allowed[m];
    return out;
}

std::vector<std::int64_t> reduced_vector(const relax_chains_t& chains, const std::vector<std::int64_t>& v)
{
    std::vector<std::int64_t> out(chains.net_place.size());
    for (std::size_t p = 0; p < out.size(); ++p)
        out[p] = v[chains.net_place[p]];
    return out;
}

std::optional<relax_weights_t> extend_weights(const relax_chains_t& chains, const relax_net_t& net,
                                              const relax_weights_t& weights, const std::vector<char>& allowed,
                                              bool decrease_first)
{
    std::vector<wide_t> y(net.places, 0);
    for (const auto& [p, w] : weights)
        y[chains.net_place[p]] = w;
    if (chains.inner > 0)
        for (const std::vector<unsigned>& chain : chains.members)
            if (chain.size() > 1)
                weigh_chain(net, chain, allowed, decrease_first, y);
    wide_t lowest = 0;
    for (unsigned s = 0; s < net.system.S; ++s)
        lowest = std::min(lowest, y[net.shared_place(s)]);
    if (lowest < 0)
        for (unsigned s = 0; s < net.system.S; ++s)
            y[net.shared_place(s)] -= lowest;
    relax_weights_t out;
    for (unsigned p = 0; p < net.places; ++p) {
        if (y[p] > std::numeric_limits<std::int64_t>::max())
            return std::nullopt;
        if (y[p] > 0)
            out.emplace_back(p, static_cast<std::int64_t>(y[p]));
    }
    return out;
}
