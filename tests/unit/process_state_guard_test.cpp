// The guard the unit tests use: whatever a test changes in the process-wide
// state is back when the guard ends, also when the test leaves by a failed
// assertion (an exception here, as a fatal failure in a helper would).
#include "process_state_guard.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// Changes every piece of state the guard covers, then leaves by throwing.
void change_everything_and_fail(std::ostream& sink)
{
    const process_state_guard guard;
    kfw = 7;
    fw_weight = bw_weight = 1;
    graph_type = tikz;
    max_fw_width = 3;
    fw_threshold = 9;
    print_hash_info = defer = writetrace = readtrace = run_consistency_checks = true;
    random_seed = 99;
    relax_mode = relax_off;
    std::cout.rdbuf(sink.rdbuf());
    silence(statsout);
    bout.setstate(std::ios::badbit);
    net.reset();
    BState::S = OState::S = 2;
    BState::L = OState::L = 2;
    net.store_transition({0, 0}, {1, 1}, thread_transition);
    net.index_transitions();
    net.check_target = true;
    mu_list::list_t handed_over{{0, nullptr}};
    shared_cmb_deque.append(handed_over);
    fw_safe = bw_safe = false;
    shared_fw_done = true;
    execution_state = exec_timeout;
    first_interrupt = false;
    witeration = 5;
    ctr_locally_pruned = 6;
    f_its = 7;
    gsz = 8;
    fw_state_blocked = true;
    fw_threshold_announced = true;
    throw std::runtime_error("a failed assertion");
}

TEST(ProcessStateGuard, PutsEverythingBackWhenATestFails)
{
    const int before_kfw = kfw, before_weight = fw_weight;
    const std::uint64_t before_seed = random_seed;
    const relax_mode_t before_relax = relax_mode;
    std::streambuf* const before_out = std::cout.rdbuf();
    std::streambuf* const before_stats = statsout.rdbuf();
    const std::ios::iostate before_bout = bout.rdstate();

    std::ostringstream sink;
    EXPECT_THROW(change_everything_and_fail(sink), std::runtime_error);

    EXPECT_EQ(kfw, before_kfw);
    EXPECT_EQ(fw_weight, before_weight);
    EXPECT_EQ(bw_weight, before_weight);
    EXPECT_EQ(graph_type, none);
    EXPECT_EQ(max_fw_width, 0u);
    EXPECT_EQ(fw_threshold, 0u);
    EXPECT_FALSE(print_hash_info || defer || writetrace || readtrace || run_consistency_checks);
    EXPECT_EQ(random_seed, before_seed);
    EXPECT_EQ(relax_mode, before_relax);
    EXPECT_EQ(std::cout.rdbuf(), before_out);
    EXPECT_EQ(statsout.rdbuf(), before_stats);
    EXPECT_EQ(bout.rdstate(), before_bout);
    EXPECT_TRUE(net.transitions.empty());
    EXPECT_FALSE(net.check_target);
    EXPECT_EQ(BState::S, 0u);
    EXPECT_TRUE(shared_cmb_deque.empty());
    EXPECT_TRUE(fw_safe && bw_safe);
    EXPECT_FALSE(shared_fw_done);
    EXPECT_EQ(execution_state, exec_successful);
    EXPECT_TRUE(first_interrupt);
    EXPECT_EQ(witeration + ctr_locally_pruned + f_its + gsz, 0u);
    EXPECT_FALSE(fw_state_blocked || fw_threshold_announced);
    EXPECT_EQ(sink.str(), "");
}

} // namespace
