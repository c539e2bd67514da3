// Inputs the fuzz targets found faults with, fed through the same entry
// points; each must now be a clean rejection.
#include "model/net.h"
#include "model/setup.h"
#include "process_state_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const std::string fixtures = KESTREL_SOURCE_DIR "/tests/fixtures/fuzz/";

// Loads the fuzz targets' fixed net with the given target option; returns
// the error text, empty when the problem loaded.
std::string load_with_target(const std::string& target)
{
    net.reset();
    problem_options_t options;
    options.input_file = fixtures + "small.tts";
    options.target = target;
    std::string error;
    testing::internal::CaptureStdout();
    try {
        load_problem(options);
    } catch (const std::logic_error& e) {
        error = e.what();
    }
    testing::internal::GetCapturedStdout();
    return error;
}

} // namespace

// The all-bits-set shared index passed the target check (the consistency
// check accepts it as the "no shared state" mark) and the backward search
// then failed an assertion indexing its per-shared-state stores with it.
// Boost's conversion would turn "-1" into that index too: a negative state
// is refused as such.
TEST(FuzzRegression, TargetWithAllBitsSharedIndexIsInvalid)
{
    const process_state_guard guard;
    const std::pair<std::string, std::string> cases[] = {
        {"-1|,", "shared state -1 is negative"},
        {"-1|0", "shared state -1 is negative"},
        {"4294967295|0,1", "invalid target 4294967295|0,1: shared state 4294967295 out of range"},
        {fixtures + "target_shared_minus_one.txt", "begins with \"-1|0\": shared state -1 is negative"},
    };
    for (const auto& [target, problem] : cases) {
        SCOPED_TRACE(target);
        const std::string error = load_with_target(target);
        EXPECT_NE(error.find(problem), std::string::npos) << error;
    }
    // The last shared state (added for the spawn transition) still is one.
    EXPECT_EQ(load_with_target("3|1"), "");
}
