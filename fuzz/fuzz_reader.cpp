// Fuzzes the .tts reader: every input is written to a file and read into a
// fresh global net. A rejection must be a std::logic_error (the reader wraps
// every lower-level error into one); an accepted file must leave a net
// whose stored transitions respect the dimensions it set.
#include "fuzz_support.h"

#include "core/bstate.h"
#include "core/ostate.h"
#include "model/net.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

// Largest dimension the reader may set (its own limit).
constexpr std::size_t max_dimension = 16777216;

void check_read_net()
{
    using fuzz::require;
    require(OState::S == BState::S && OState::L == BState::L, "forward and backward dimensions differ");
    require(BState::S <= max_dimension && BState::L <= max_dimension, "dimension above the reader's limit");
    require(BState::L == net.spawn_local + (net.has_spawns ? 1u : 0u), "local count does not match the spawn pool");
    std::int32_t id = 0;
    std::size_t by_target = 0;
    for (const Transition& t : net.transitions) {
        require(t.id == id++, "transition ids are not dense");
        require(t.type == thread_transition || t.type == broadcast_transition, "a spawn transition was stored");
        require(t.source.shared < BState::S && t.target.shared < BState::S, "shared state out of range");
        require(t.source.local < BState::L && t.target.local < BState::L, "local state out of range");
        require(t.dir == (t.source.shared == t.target.shared ? horizontal : non_horizontal), "wrong direction");
    }
    require(net.indexed(), "the reader left transitions out of the indexes");
    for (const unsigned shared : net.trans_by_target_shared.keys()) {
        for (const Transition& t : net.trans_by_target_shared.of(shared))
            require(t.target.shared == shared, "transition filed under the wrong target shared state");
        by_target += net.trans_by_target_shared.of(shared).size();
    }
    require(by_target == net.transitions.size(), "transitions by target shared state miscounted");
    require(net.thread_succ.size() + net.bcast_by_source_shared.size() == net.transitions.size(),
            "transitions by source shared state miscounted");
    const Net::net_stats_t stats = net.get_net_stats();
    require(stats.transitions == net.transitions.size(), "statistics miscount the transitions");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::set_up_process();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_file("input.tts", data, size);
    net.reset();
    try {
        net.read_net_from_file(path);
    } catch (const std::logic_error&) {
        return 0; // a clean rejection
    } catch (const std::exception& e) {
        fuzz::fail(std::string("reader let a non-logic error escape: ") + e.what());
    }
    check_read_net();
    return 0;
}
