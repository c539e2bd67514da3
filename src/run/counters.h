// Process-wide statistics counters of both engines. Each engine writes only
// its own counters; the progress reporter reads them concurrently. Backward
// counters are reset when the backward search starts; forward counters
// start at zero with the process.
#pragma once

#include "run/counter.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

// Backward search.
extern counter_t witeration, piteration, fpcycles, bpcycles;
extern counter_t ctr_prune_dequeues, ctr_known_dequeues;
extern counter_t ctr_state_new, ctr_state_not_new;
extern counter_t ctr_locally_minimal, ctr_locally_minimal__neq_le, ctr_locally_minimal__neq_le__exists_max,
    ctr_locally_minimal__neq_nge_nle;
extern counter_t ctr_locally_non_minimal, ctr_locally_non_minimal__neq_ge,
    ctr_locally_non_minimal__neq_ge__exists_max, ctr_locally_non_minimal__eq;
extern counter_t ctr_globally_minimal, ctr_globally_minimal__neq_le, ctr_globally_minimal__neq_le__exists_max,
    ctr_globally_minimal__neq_nge_nle;
extern counter_t ctr_globally_non_minimal, ctr_globally_non_minimal__neq_ge,
    ctr_globally_non_minimal__neq_ge__exists_max;
extern counter_t ctr_locally_pruned;
extern counter_t ctr_roots_slept; // roots put back to sleep after a prune
extern counter_t ctr_initial_intersect, ctr_root_intersect, ctr_lowerset_intersect;
extern counter_t ctr_bw_curdepth, ctr_bw_curwidth, ctr_bw_maxdepth, ctr_bw_maxwidth;
extern counter_t osz, osz_max, nsz, nsz_max, msz, msz_max, dsz, dsz_max, wsz, wsz_max, gsz, wdsz;

// Resets every backward counter above except gsz and wdsz.
void reset_backward_counters();

// Forward search.
extern counter_t f_its, ctr_fw_maxdepth, ctr_fw_maxwidth, fw_qsz, fw_wsz;
extern counter_t accelerations, max_accel_depth, max_depth_checked;
extern relaxed_t<bool> fw_state_blocked;
// "threshold reached" is announced once per program, not once per search.
extern relaxed_t<bool> fw_threshold_announced;

// Wall-clock times of the forward search (written and read by its thread,
// and by the driver after joining it).
extern boost::posix_time::ptime fw_start_time;
extern boost::posix_time::ptime last_new_prj_found;
