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

relax_column_t make_column(std::vector<relax_entry_t> effect, std::vector<unsigned> inputs, column_role_t role,
                           int move)
{
    std::erase_if(effect, [](const relax_entry_t& e) { return e.coef == 0; });
    std::sort(inputs.begin(), inputs.end());
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    return relax_column_t{std::move(effect), std::move(inputs), role, move};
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
        net.columns.push_back(make_column(std::move(e), {s1, l1}, column_role_t::move, index));
        break;
    case relax_kind_t::spawn:
        add(e, l2, 1);
        net.columns.push_back(make_column(std::move(e), {s1, l1}, column_role_t::move, index));
        break;
    case relax_kind_t::broadcast: {
        net.columns.push_back(make_column(std::move(e), {s1}, column_role_t::move, index));
        std::vector<relax_entry_t> a;
        add(a, l1, -1);
        add(a, l2, 1);
        net.columns.push_back(make_column(std::move(a), {s1, l1}, column_role_t::amount, index));
        break;
    }
    }
}

} // namespace

relax_net_t build_relax_net(const relax_system_t& system)
{
    if (system.i_shared >= system.S || system.i_local >= system.L)
        throw std::invalid_argument("initial state outside the system");
    relax_net_t net;
    net.system = system;
    net.places = system.S + system.L;
    net.columns.reserve(system.moves.size() + 2);
    for (std::size_t i = 0; i < system.moves.size(); ++i) {
        const relax_move_t& m = system.moves[i];
        if (m.s1 >= system.S || m.s2 >= system.S || m.l1 >= system.L || m.l2 >= system.L)
            throw std::invalid_argument("move outside the system");
        add_move_columns(net, m, static_cast<int>(i));
    }
    std::vector<unsigned> free = system.free_locals;
    if (!system.single)
        free.push_back(system.i_local);
    std::sort(free.begin(), free.end());
    free.erase(std::unique(free.begin(), free.end()), free.end());
    for (unsigned l : free)
        net.columns.push_back(make_column({{net.local_place(l), 1}}, {}, column_role_t::generator, -1));
    net.initial_marked.push_back(net.shared_place(system.i_shared));
    if (system.single)
        net.initial_marked.push_back(net.local_place(system.i_local));
    net.readers.assign(net.places, {});
    for (unsigned c = 0; c < net.columns.size(); ++c)
        for (unsigned p : net.columns[c].inputs)
            net.readers[p].push_back(c);
    return net;
}

void check_within(const relax_net_t& net, const relax_target_t& target)
{
    if (target.shared >= net.system.S)
        throw std::invalid_argument("target outside the system");
    for (unsigned l : target.locals)
        if (l >= net.system.L)
            throw std::invalid_argument("target outside the system");
}

std::vector<std::int64_t> target_demand(const relax_net_t& net, const relax_target_t& target)
{
    check_within(net, target);
    std::vector<std::int64_t> d(net.places, 0);
    d[net.shared_place(target.shared)] = 1;
    for (unsigned l : target.locals)
        ++d[net.local_place(l)];
    return d;
}

std::vector<std::int64_t> initial_marking(const relax_net_t& net)
{
    std::vector<std::int64_t> m(net.places, 0);
    for (unsigned p : net.initial_marked)
        ++m[p];
    return m;
}
