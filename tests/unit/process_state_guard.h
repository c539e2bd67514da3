// Saves the process-wide state that unit tests change and puts it back when
// the guard goes out of scope, also when a failed assertion leaves the test
// early, so that no test can leak its settings, net, counters or redirected
// output into the next one. Declare one at the top of a test (or as a
// fixture member) before changing any of:
//  - the run settings (settings.h, the relaxation mode and its prune
//    budget): saved, restored;
//  - the buffers and error flags of std::cout, std::cerr and the channels
//    statsout, fwinfo, preinf, bout and dout: saved, restored;
//  - the net, the coordination flags, the execution state, the counters of
//    both engines, the forward-to-backward hand-over list and the cached
//    relaxation: returned to what a fresh process has (empty, reset, zero).
// The net owns its target, so returning the net to a fresh state frees it.
#pragma once

#include "backward/relax_use.h"
#include "core/lowerset.h"
#include "core/types.h"
#include "model/net.h"
#include "run/coordination.h"
#include "run/counters.h"
#include "run/settings.h"

#include <array>
#include <cstdint>
#include <iostream>

class process_state_guard
{
public:
    process_state_guard()
        : kfw_(kfw), fw_weight_(fw_weight), bw_weight_(bw_weight), graph_type_(graph_type),
          max_fw_width_(max_fw_width), fw_threshold_(fw_threshold), print_hash_info_(print_hash_info),
          defer_(defer), writetrace_(writetrace), readtrace_(readtrace), random_seed_(random_seed),
          run_consistency_checks_(run_consistency_checks), relax_mode_(relax_mode),
          relax_prune_budget_(relax_prune_budget)
    {
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            buffers_[i] = streams_[i]->rdbuf();
            states_[i] = streams_[i]->rdstate();
        }
    }

    ~process_state_guard()
    {
        restore_settings();
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            streams_[i]->rdbuf(buffers_[i]);
            streams_[i]->clear(states_[i]);
        }
        reset_run_state();
    }

    process_state_guard(const process_state_guard&) = delete;
    process_state_guard& operator=(const process_state_guard&) = delete;

private:
    void restore_settings() const
    {
        kfw = kfw_;
        fw_weight = fw_weight_;
        bw_weight = bw_weight_;
        graph_type = graph_type_;
        max_fw_width = max_fw_width_;
        fw_threshold = fw_threshold_;
        print_hash_info = print_hash_info_;
        defer = defer_;
        writetrace = writetrace_;
        readtrace = readtrace_;
        random_seed = random_seed_;
        run_consistency_checks = run_consistency_checks_;
        relax_mode = relax_mode_;
        relax_prune_budget = relax_prune_budget_;
    }

    static void reset_run_state()
    {
        reset_relaxation();
        net.reset();
        shared_cmb_deque.take_all();
        reset_coordination();
        execution_state = exec_successful;
        first_interrupt = true;
        reset_backward_counters();
        for (counter_t* c : {&gsz, &wdsz, &f_its, &ctr_fw_maxdepth, &ctr_fw_maxwidth, &fw_qsz, &fw_wsz,
                             &accelerations, &max_accel_depth, &max_depth_checked})
            *c = 0;
        fw_state_blocked = false;
        fw_threshold_announced = false;
    }

    const int kfw_, fw_weight_, bw_weight_;
    const graph_type_t graph_type_;
    const unsigned max_fw_width_, fw_threshold_;
    const bool print_hash_info_, defer_, writetrace_, readtrace_;
    const std::uint64_t random_seed_;
    const bool run_consistency_checks_;
    const relax_mode_t relax_mode_;
    const relax_prune_budget_t relax_prune_budget_;

    const std::array<std::ostream*, 7> streams_{&std::cout, &std::cerr, &statsout, &fwinfo, &preinf, &bout, &dout};
    std::array<std::streambuf*, 7> buffers_{};
    std::array<std::ios_base::iostate, 7> states_{};
};
