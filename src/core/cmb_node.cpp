#include "core/cmb_node.h"

#include "core/hash.h"

#include <ostream>

cmb_node::cmb_node(std::size_t n)
    : locals(n, 0), waiting(std::make_unique<waiting_t>()), pending_count(std::make_unique<unsigned>(0))
{
}

cmb_node::cmb_node(std::size_t n, unsigned v)
    : locals(n, v), waiting(std::make_unique<waiting_t>()), pending_count(std::make_unique<unsigned>(0))
{
}

cmb_node::cmb_node(const cmb_node& other, bool with_links) : locals(other.locals)
{
    if (with_links) {
        waiting = std::make_unique<waiting_t>(other.waiting ? *other.waiting : waiting_t());
        pending_count = std::make_unique<unsigned>(other.pending_count ? *other.pending_count : 0);
    }
}

cmb_node& cmb_node::operator=(const cmb_node& other)
{
    locals = other.locals;
    if (other.waiting)
        waiting = std::make_unique<waiting_t>(*other.waiting);
    if (other.pending_count)
        pending_count = std::make_unique<unsigned>(*other.pending_count);
    return *this;
}

std::uint64_t hash_value(const cmb_node& n)
{
    std::uint64_t h = hash_seed(n.locals.size());
    for (unsigned x : n.locals)
        h = hash_step(h, x);
    return h;
}

bool cmb_node__eqstr::operator()(cmb_node const* a, cmb_node const* b) const
{
    const auto& x = a->locals;
    const auto& y = b->locals;
    if (x.size() != y.size())
        return false;
    for (std::size_t i = x.size(); i-- > 0;)
        if (x[i] != y[i])
            return false;
    return true;
}

std::ostream& operator<<(std::ostream& os, const cmb_node& n)
{
    const char* sep = "";
    for (unsigned x : n.locals) {
        os << sep << x;
        sep = ",";
    }
    return os;
}
