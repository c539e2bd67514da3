// Small nets for the tests of src/mcc, written by hand: places by id and
// transitions by id with their input weights (the guards `p >= w`) and
// output weights (the constants post - pre), as a place/transition net is
// in the net model.
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mcc_test {

struct arc_t {
    unsigned place;
    std::uint32_t weight;
};

struct transition_t {
    std::string id;
    std::vector<arc_t> in, out;
};

inline petri_net_t net_of(std::vector<std::string> places, const std::vector<transition_t>& transitions)
{
    petri_net_t net;
    net.places = std::move(places);
    for (const transition_t& t : transitions) {
        petri_transition_t pt;
        pt.id = t.id;
        std::map<unsigned, std::int64_t> change;
        for (const arc_t& a : t.in) {
            pt.guards.push_back({a.place, a.weight});
            change[a.place] -= a.weight;
        }
        for (const arc_t& a : t.out)
            change[a.place] += a.weight;
        for (const auto& [place, delta] : change)
            if (delta != 0)
                pt.updates.push_back({0, place, {}, delta});
        net.transitions.push_back(std::move(pt));
    }
    return net;
}

// Places p0..p3; t0 takes 1 from p0 to p1, t1 takes 2 from p1 and 1 from
// p2 to p3, t2 takes nothing and puts 1 in p0 (always enabled).
inline petri_net_t small_net()
{
    return net_of({"p0", "p1", "p2", "p3"},
                  {{"t0", {{0, 1}}, {{1, 1}}}, {"t1", {{1, 2}, {2, 1}}, {{3, 1}}}, {"t2", {}, {{0, 1}}}});
}

} // namespace mcc_test
