/*
 * Gives the statistics of both searches their storage and returns the backward ones to zero. The
 * objects live as long as the process, so a second backward search would go on from the first
 * one's totals if reset_backward_counters did not clear them. Nothing locks: each counter is an
 * atomic of its own, so a concurrent reader can see some of them from before a reset and others
 * from after it.
 */
#include "run/counters.h"

counter_t witeration, piteration, fpcycles, bpcycles;
counter_t ctr_prune_dequeues, ctr_known_dequeues;
counter_t ctr_state_new, ctr_state_not_new;
counter_t ctr_locally_minimal, ctr_locally_minimal__neq_le, ctr_locally_minimal__neq_le__exists_max,
    ctr_locally_minimal__neq_nge_nle;
counter_t ctr_locally_non_minimal, ctr_locally_non_minimal__neq_ge, ctr_locally_non_minimal__neq_ge__exists_max,
    ctr_locally_non_minimal__eq;
counter_t ctr_globally_minimal, ctr_globally_minimal__neq_le, ctr_globally_minimal__neq_le__exists_max,
    ctr_globally_minimal__neq_nge_nle;
counter_t ctr_globally_non_minimal, ctr_globally_non_minimal__neq_ge, ctr_globally_non_minimal__neq_ge__exists_max;
counter_t ctr_locally_pruned;
counter_t ctr_roots_slept;
counter_t ctr_initial_intersect, ctr_root_intersect, ctr_lowerset_intersect;
counter_t ctr_bw_curdepth, ctr_bw_curwidth, ctr_bw_maxdepth, ctr_bw_maxwidth;
counter_t osz, osz_max, nsz, nsz_max, msz, msz_max, dsz, dsz_max, wsz, wsz_max, gsz, wdsz;

counter_t f_its, ctr_fw_maxdepth, ctr_fw_maxwidth, fw_qsz, fw_wsz;
counter_t accelerations, max_accel_depth, max_depth_checked;
relaxed_t<bool> fw_state_blocked(false);
relaxed_t<bool> fw_threshold_announced(false);

// Both times hold not_a_date_time until they are assigned, as a default-constructed ptime does; a
// difference taken with such a value is not_a_date_time too.
boost::posix_time::ptime fw_start_time;
boost::posix_time::ptime last_new_prj_found;

void reset_backward_counters()
{
    // Pointers, because relaxed_t cannot be copied. The list is kept by hand: a backward counter
    // added above but not here would keep its old value across searches.
    counter_t* all[] = {&witeration,
                        &piteration,
                        &fpcycles,
                        &bpcycles,
                        &ctr_prune_dequeues,
                        &ctr_known_dequeues,
                        &ctr_state_new,
                        &ctr_state_not_new,
                        &ctr_locally_minimal,
                        &ctr_locally_minimal__neq_le,
                        &ctr_locally_minimal__neq_le__exists_max,
                        &ctr_locally_minimal__neq_nge_nle,
                        &ctr_locally_non_minimal,
                        &ctr_locally_non_minimal__neq_ge,
                        &ctr_locally_non_minimal__neq_ge__exists_max,
                        &ctr_locally_non_minimal__eq,
                        &ctr_globally_minimal,
                        &ctr_globally_minimal__neq_le,
                        &ctr_globally_minimal__neq_le__exists_max,
                        &ctr_globally_minimal__neq_nge_nle,
                        &ctr_globally_non_minimal,
                        &ctr_globally_non_minimal__neq_ge,
                        &ctr_globally_non_minimal__neq_ge__exists_max,
                        &ctr_locally_pruned,
                        &ctr_roots_slept,
                        &ctr_initial_intersect,
                        &ctr_root_intersect,
                        &ctr_lowerset_intersect,
                        &ctr_bw_curdepth,
                        &ctr_bw_curwidth,
                        &ctr_bw_maxdepth,
                        &ctr_bw_maxwidth,
                        &osz,
                        &osz_max,
                        &nsz,
                        &nsz_max,
                        &msz,
                        &msz_max,
                        &dsz,
                        &dsz_max,
                        &wsz,
                        &wsz_max};
    // The reset must not overlap with increments of the same counters: an increment is a load and
    // a separate store, so one that loaded 41 before the reset would store 42 after it.
    for (counter_t* c : all)
        *c = 0;
}
