/*
 * Turns a list of thread moves into a sparse net whose columns share pooled storage, and gives
 * targets and the initial state as dense vectors over the same places. `build_relax_net` validates
 * and appends the columns of each move, then the generators, then records the initial marking.
 * Last it inverts the columns' inputs into a per-place reader index, which is why no column may be
 * added afterwards without redoing that step.
 */
#include "relax/relax_net.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Adds `coef` to `place` in `effect`, merging with an entry already there.
void add(std::vector<relax_entry_t>& effect, unsigned place, int coef)
{
    for (relax_entry_t& e : effect)
        if (e.place == place) {
            e.coef += coef;
            return;
        }
    effect.push_back({place, coef});
}

// Appends a column; its effect loses zero coefficients, its inputs repeats.
void make_column(relax_net_t& net, std::vector<relax_entry_t> effect, std::vector<unsigned> inputs,
                 column_role_t role, int move)
{
    // A move with s1 == s2 sums to -1 + 1 = 0 there, so the entry goes, yet s1 stays among the
    // inputs: the column still needs that place marked.
    std::erase_if(effect, [](const relax_entry_t& e) { return e.coef == 0; });
    std::sort(inputs.begin(), inputs.end());
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    net.add_column(effect, inputs, role, move);
}

void add_move_columns(relax_net_t& net, const relax_move_t& m, int index)
{
    const unsigned s1 = net.shared_place(m.s1), s2 = net.shared_place(m.s2);
    const unsigned l1 = net.local_place(m.l1), l2 = net.local_place(m.l2);
    std::vector<relax_entry_t> e;
    add(e, s1, -1);
    add(e, s2, 1);
    switch (m.kind) {
    case relax_kind_t::thread:
        add(e, l1, -1);
        add(e, l2, 1);
        make_column(net, std::move(e), {s1, l1}, column_role_t::move, index);
        break;
    case relax_kind_t::spawn:
        // No -1 for l1: the spawning thread is required as an input but not consumed.
        add(e, l2, 1);
        make_column(net, std::move(e), {s1, l1}, column_role_t::move, index);
        break;
    case relax_kind_t::broadcast: {
        make_column(net, std::move(e), {s1}, column_role_t::move, index);
        std::vector<relax_entry_t> a;
        add(a, l1, -1);
        add(a, l2, 1);
        // s1 is an input although this effect never touches it. Appending right after the shared
        // move keeps the two columns adjacent.
        make_column(net, std::move(a), {s1, l1}, column_role_t::amount, index);
        break;
    }
    }
}

} // namespace

void relax_net_t::add_column(std::span<const relax_entry_t> effect, std::span<const unsigned> inputs,
                             column_role_t role, int move)
{
    relax_column_t c;
    // The offsets are the pool sizes before the inserts below, so they must be read first.
    c.effect_first = static_cast<std::uint32_t>(effects.size());
    c.effect_size = static_cast<std::uint32_t>(effect.size());
    c.inputs_first = static_cast<std::uint32_t>(input_places.size());
    c.inputs_size = static_cast<std::uint32_t>(inputs.size());
    c.role = role;
    c.move = move;
    effects.insert(effects.end(), effect.begin(), effect.end());
    input_places.insert(input_places.end(), inputs.begin(), inputs.end());
    columns.push_back(c);
}

relax_net_t build_relax_net(relax_system_t system_in, const lp_stop_t& stop)
{
    relax_poll_t poll(stop);
    if (system_in.i_shared >= system_in.S || system_in.i_local >= system_in.L)
        throw std::invalid_argument("initial state outside the system");
    relax_net_t net;
    net.system = std::move(system_in);
    // `system_in` is moved from by now. `local_place` also reads `net.system.S`, so the system
    // must be in place before any column is made.
    const relax_system_t& system = net.system;
    net.places = system.S + system.L;
    // At most two columns, four effect entries and three inputs per move.
    net.columns.reserve(2 * system.moves.size() + system.L);
    net.effects.reserve(4 * system.moves.size() + system.L);
    net.input_places.reserve(3 * system.moves.size());
    for (std::size_t i = 0; i < system.moves.size(); ++i) {
        poll.tick();
        const relax_move_t& m = system.moves[i];
        // Checked before numbering, since a shared state equal to S would silently become the
        // place of local 0.
        if (m.s1 >= system.S || m.s2 >= system.S || m.l1 >= system.L || m.l2 >= system.L)
            throw std::invalid_argument("move outside the system");
        add_move_columns(net, m, static_cast<int>(i));
    }
    std::vector<unsigned> free = system.free_locals;
    // With any number of initial threads, `i_local` gets a generator instead of a token. It may
    // also be in `free_locals`, hence the removal of repeats below.
    if (!system.single)
        free.push_back(system.i_local);
    std::sort(free.begin(), free.end());
    free.erase(std::unique(free.begin(), free.end()), free.end());
    for (unsigned l : free)
        make_column(net, {{net.local_place(l), 1}}, {}, column_role_t::generator, -1);
    net.initial_marked.push_back(net.shared_place(system.i_shared));
    if (system.single)
        net.initial_marked.push_back(net.local_place(system.i_local));
    net.columns.shrink_to_fit();
    net.effects.shrink_to_fit();
    net.input_places.shrink_to_fit();
    // Counted, then placed: one array for all places.
    net.reader_first.assign(net.places + 1, 0);
    for (unsigned p : net.input_places)
        ++net.reader_first[p + 1];
    for (unsigned p = 0; p < net.places; ++p)
        net.reader_first[p + 1] += net.reader_first[p];
    net.reader_columns.assign(net.input_places.size(), 0);
    // A moving write position per place, copied so that `reader_first` keeps the starts. Columns
    // are visited in order, so each place's readers ascend: the example gives {0, 1, 0}.
    std::vector<std::uint32_t> next(net.reader_first.begin(), net.reader_first.end() - 1);
    for (unsigned c = 0; c < net.columns.size(); ++c)
        for (unsigned p : net.inputs(c))
            net.reader_columns[next[p]++] = c;
    return net;
}

void check_within(const relax_net_t& net, const relax_target_t& target)
{
    if (target.shared >= net.system.S)
        throw std::invalid_argument("target outside the system");
    for (const relax_threads_t& t : target.locals)
        if (t.local >= net.system.L)
            throw std::invalid_argument("target outside the system");
}

std::vector<std::int64_t> target_demand(const relax_net_t& net, const relax_target_t& target)
{
    // Must come first, as the states index `d` directly below.
    check_within(net, target);
    std::vector<std::int64_t> d(net.places, 0);
    d[net.shared_place(target.shared)] = 1;
    for (const relax_threads_t& t : target.locals)
        d[net.local_place(t.local)] += static_cast<std::int64_t>(t.threads);
    return d;
}

std::vector<std::int64_t> initial_marking(const relax_net_t& net)
{
    std::vector<std::int64_t> m(net.places, 0);
    for (unsigned p : net.initial_marked)
        ++m[p];
    return m;
}
