// The states that a run along the forward search's path to the target can
// pass: for each path state, its shared state with a bound per local, no
// bound for its unbounded locals nor for the locals that a loop it lies in
// grows (the loop from the ancestor a later path state was accelerated
// against, up to that state, repeats as often as the run needs); a shared
// state the path does not stop at is not restricted. The backward fixpoint
// restricted to this region finds a run among few states.
//
// Invariant: the region is closed downwards and holds every run that the
// path abstracts, loops repeated as often as needed.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "evidence/handover.h"

#include <unordered_map>
#include <vector>

class path_region
{
public:
    // Path states or locals outside `sys` are left out.
    path_region(const std::vector<path_state_t>& path, const tts_system_t& sys);

    bool contains(const global_state_t& u) const;

private:
    struct box_t {
        std::vector<unsigned> unbounded; // ascending
        thread_counts bounded;           // the most threads per other local
    };

    static bool fits(const thread_counts& locals, const box_t& box);

    std::unordered_map<unsigned, std::vector<box_t>> boxes_; // by shared state
};
