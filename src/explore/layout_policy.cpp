#include "explore/layout_policy.h"

#include <algorithm>
#include <bit>

layout_spec_t choose_layout(std::vector<std::uint8_t> widths, std::uint32_t ones, marking_encoding_t encoding)
{
    layout_spec_t spec;
    const std::uint64_t narrow = static_cast<std::uint64_t>(std::count(widths.begin(), widths.end(), 1));
    spec.widths = std::move(widths);
    if (encoding == marking_encoding_t::dense || narrow == 0)
        return spec;
    // Room for half as many again, so that a list grows (and the store is
    // packed anew) seldom.
    const std::uint64_t slots = std::uint64_t(ones) + ones / 2 + 2;
    const std::uint64_t list_bits = slots * std::bit_width(narrow);
    if (encoding == marking_encoding_t::listed || 2 * list_bits < narrow)
        spec.slots = static_cast<std::uint32_t>(std::min<std::uint64_t>(slots, narrow));
    return spec;
}
