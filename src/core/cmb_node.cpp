/*
 * Treats a combination node as its locals alone, so a scratch node finds a stored one with the
 * same ascending values.
 */
#include "core/cmb_node.h"

#include "core/hash.h"

#include <ostream>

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
    // The loop below indexes y by the size of x, so unequal lengths must leave first.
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
