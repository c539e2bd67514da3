// Fuzzes the PNML reader: every input is read as a PNML text. A refusal
// must be a pnml_error naming the input ("fuzz.pnml:LINE: ..." or
// "fuzz.pnml: ..."); a net read must keep the net model's invariants as the
// reader states them: distinct ids, one exact init entry per place in
// order, names for every place or none, and per transition distinct guard
// places with positive counts and distinct update places with nonzero
// constants, no origins, and no decrement past the place's guard (post -
// pre is at least -pre).
#include "fuzz_support.h"

#include "pnml/pnml_reader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

void check_transition(const petri_net_t& net, const petri_transition_t& t)
{
    using fuzz::require;
    require(!t.id.empty(), "a transition without an id");
    std::map<unsigned, std::uint32_t> guarded; // place -> its guard's count
    std::set<unsigned> updated;
    for (const petri_atom_t& g : t.guards) {
        require(g.place < net.places.size(), "a guard's place out of range");
        require(g.count > 0, "a guard of 0");
        require(guarded.emplace(g.place, g.count).second, "two guards on one place");
    }
    for (const petri_update_t& u : t.updates) {
        require(u.place < net.places.size(), "an update's place out of range");
        require(u.constant != 0, "an update that changes nothing");
        require(u.sources.empty(), "an update with origins");
        require(updated.insert(u.place).second, "two updates of one place");
        require(u.constant > 0 || (guarded.count(u.place) && guarded[u.place] >= -u.constant),
                "a decrement past its guard");
    }
}

void check_net(const petri_net_t& net)
{
    using fuzz::require;
    require(net.place_names.empty() || net.place_names.size() == net.places.size(), "names for some places only");
    require(net.init.size() == net.places.size(), "not one init entry per place");
    for (std::size_t i = 0; i < net.init.size(); ++i)
        require(net.init[i].place == i && !net.init[i].at_least, "an init entry out of order or not exact");
    std::set<std::string> ids(net.places.begin(), net.places.end());
    for (const petri_transition_t& t : net.transitions) {
        check_transition(net, t);
        ids.insert(t.id);
    }
    require(ids.size() == net.places.size() + net.transitions.size(), "an id given twice");
    require(net.cones.empty(), "a target read from the net");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    petri_net_t net;
    try {
        net = read_pnml_text(text, "fuzz.pnml");
    } catch (const pnml_error& e) {
        const std::string what = e.what();
        fuzz::require(what.rfind("fuzz.pnml:", 0) == 0, "a refusal that does not name the input: " + what);
        return 0;
    } catch (const std::exception& e) {
        fuzz::fail(std::string("another error escaped: ") + e.what());
    }
    check_net(net);
    return 0;
}
