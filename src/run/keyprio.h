// Work-set priority of a state: its width (thread count) under weight 0, its
// depth under weight 1, and 0 under any other weight. The weights are the
// run-wide settings `fw_weight` (forward states) and `bw_weight` (backward
// states); a state's size and depth never change while it is in a work set,
// so its priority is stable.
#pragma once

#include "core/bstate.h"
#include "core/ostate.h"
#include "run/settings.h"

#include <cassert>
#include <cstdint>
#include <utility>

inline std::pair<OState const*, std::uint64_t> keyprio_pair(OState const* s)
{
    switch (fw_weight) {
    case 0:
        return {s, s->size()};
    case 1:
        return {s, s->depth};
    default:
        return {s, 0};
    }
}

inline std::pair<BState const*, std::uint64_t> keyprio_pair(BState const* s)
{
    switch (bw_weight) {
    case 0:
        return {s, s->size()};
    case 1:
        assert(s->nb != nullptr);
        return {s, s->nb->depth};
    default:
        return {s, 0};
    }
}
