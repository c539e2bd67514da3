/*
 * Fires a transition directly in the caller's counts: fire_in_place saves the touched places
 * first, so that unfire can restore them, both for the caller and when a sum overflows halfway.
 */
#include "explore/firing.h"

void unfire(const explore_net_t& net, unsigned t, tokens_t* m, const firing_buffers_t& b)
{
    const std::uint32_t first = net.touched_begin[t];
    for (std::uint32_t i = first; i < net.touched_begin[t + 1]; ++i)
        m[net.touched_place[i]] = b.saved[i - first];
}

bool fire_in_place(const explore_net_t& net, unsigned t, tokens_t* m, firing_buffers_t& b)
{
    const std::uint32_t first = net.touched_begin[t];
    for (std::uint32_t i = first; i < net.touched_begin[t + 1]; ++i)
        b.saved[i - first] = m[net.touched_place[i]];
    for (std::uint32_t i = net.constant_begin[t]; i < net.constant_begin[t + 1]; ++i) {
        tokens_t& x = m[net.constant_place[i]];
        const std::int64_t c = net.constant_value[i];
        if (c < 0) {
            // Negating in unsigned arithmetic gives the magnitude even for the smallest int64.
            x -= tokens_t(0) - static_cast<tokens_t>(c); // the needs hold these tokens
        } else if (__builtin_add_overflow(x, static_cast<tokens_t>(c), &x)) {
            unfire(net, t, m, b);
            return false;
        }
    }
    const std::uint32_t from = net.transfer_begin[t], to = net.transfer_begin[t + 1];
    if (from == to)
        return true;
    // All origins are read before any is emptied, so chains and cycles work: with p = 2, q = 3 and
    // transfers p to q and q to r, q ends at 2 and r gains 3, not 5.
    for (std::uint32_t i = from; i < to; ++i)
        b.moving[i - from] = m[net.transfer_from[i]];
    for (std::uint32_t i = from; i < to; ++i)
        m[net.transfer_from[i]] = 0;
    for (std::uint32_t i = from; i < to; ++i) {
        tokens_t& x = m[net.transfer_to[i]];
        if (__builtin_add_overflow(x, b.moving[i - from], &x)) {
            unfire(net, t, m, b);
            return false;
        }
    }
    return true;
}
