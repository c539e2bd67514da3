/*
 * Builds boxes of thread bounds from a path and tests concrete states against them. Locals that
 * loops grow are opened first, so that the constructor can leave them out of the bounds. A state
 * is then looked up by its shared state and needs to fit just one of the boxes there.
 */
#include "evidence/path_region.h"

#include "evidence/locals.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The unbounded locals of each path state, with those that the loops it
// lies in grow.
std::vector<std::vector<unsigned>> open_locals(const std::vector<path_state_t>& path)
{
    std::vector<std::vector<unsigned>> open(path.size());
    for (std::size_t j = 0; j < path.size(); ++j)
        open[j] = path[j].unbounded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int a = path[i].accel_from;
        // Only a link to an earlier path state forms a loop; -1 and anything not before i are
        // skipped.
        if (a < 0 || static_cast<std::size_t>(a) >= i)
            continue;
        std::vector<unsigned> grown;
        std::set_difference(path[i].unbounded.begin(), path[i].unbounded.end(), path[a].unbounded.begin(),
                            path[a].unbounded.end(), std::back_inserter(grown));
        // If state 5 with 3 and 7 unbounded was accelerated against state 2 with only 3, then 7 is
        // opened in states 2, 3 and 4; state 5 has it already.
        for (std::size_t j = static_cast<std::size_t>(a); j < i; ++j) {
            std::vector<unsigned> merged;
            std::set_union(open[j].begin(), open[j].end(), grown.begin(), grown.end(), std::back_inserter(merged));
            open[j] = std::move(merged);
        }
    }
    return open;
}

} // namespace

path_region::path_region(const std::vector<path_state_t>& path, const tts_system_t& sys)
{
    const std::vector<std::vector<unsigned>> open = open_locals(path);
    for (std::size_t j = 0; j < path.size(); ++j) {
        if (path[j].shared >= sys.S)
            continue;
        box_t box{{}, {}};
        for (unsigned l : open[j])
            if (l < sys.L)
                box.unbounded.push_back(l);
        for (const thread_count_t& e : path[j].bounded)
            if (e.local < sys.L && !std::binary_search(box.unbounded.begin(), box.unbounded.end(), e.local))
                box.bounded.add(e.local, e.count);
        // A path may stop at one shared state several times, and each stop adds its own box.
        boxes_[path[j].shared].push_back(std::move(box));
    }
}

bool path_region::contains(const global_state_t& u) const
{
    const auto at = boxes_.find(u.shared);
    if (at == boxes_.end())
        return true; // a shared state the path only passes through
    for (const box_t& box : at->second)
        if (fits(u.locals, box))
            return true;
    return false;
}

bool path_region::fits(const thread_counts& locals, const box_t& box)
{
    // A local the box does not mention has bound 0. With at most two threads in 1 and 4 unbounded,
    // two in 1 and nine in 4 fit, but three in 1 do not.
    for (const thread_count_t& e : locals)
        if (!std::binary_search(box.unbounded.begin(), box.unbounded.end(), e.local) &&
            e.count > box.bounded.count(e.local))
            return false;
    return true;
}
