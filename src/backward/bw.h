// The backward search: from the minimal multisets of at most k threads not
// known to be coverable (the complement's frontier) and from the target, it
// grows search trees of minimal predecessors, keeping only minimal states.
// A predecessor below the initial state, already k-covered, or below a
// state known to be coverable prunes every tree above it; pruning the
// target's tree shows the target coverable (`bw_safe` becomes false). When
// the work set runs empty with `bw_safe` still true, the stored states form
// an upward-closed set that holds the target, is closed under predecessors
// and misses the initial state: the target is not coverable. When only the
// target is asked for, the root of a minimal uncovered multiset is made when
// a state of the search holding it first meets the stores (or when it
// becomes minimal while a stored state holds it): no other state could lie
// above or below it, so the set-up costs what the search touches, not the
// numbers of states the system declares, and a projection that no state
// of the search holds is only recorded as covered.
//
// Why the search ends:
//  1. Prunes that show states coverable happen finitely often. A backward
//     prune takes out at least one root: the target (the search then
//     stops) or a multiset of at most k threads, which the complement then
//     records as covered and never offers as a root again, and there are
//     finitely many such multisets. A forward prune answers one hand-over
//     entry, and the forward search hands each of its finitely many
//     projections over once.
//  2. Between two such prunes a state enters the work set as a new
//     predecessor that is minimal among all stored states (the upward
//     closure of M then grows strictly), as a sleeping root woken once for
//     the target (each root is made at most once), as a deferred
//     state re-added after a prune, or through a wake-up or re-rooting
//     after a state left the stores. By Dickson's
//     lemma the upward closure of M cannot grow strictly forever, and a
//     state's expansion is finite.
//  3. The one step that takes states out of the stores without a proof of
//     coverability is the local detach: a new predecessor below states of
//     its own tree's upper set prunes them with what was derived from them,
//     since the smaller state derives it again or something below it. It
//     never undoes a prune of step 1 and strictly lowers that tree's upper
//     set where it acts; no run has been seen to repeat it without end,
//     but it is the part of this argument that rests on that observation.
//  4. A prune step ends by putting back to sleep the roots that no live
//     state needs any more (root_sleep.h): their trees leave, but the
//     roots stay in M, so the upward closure of M loses only what the
//     prune step's own trees had added. This happens only inside the prune
//     steps of 1, which are finitely many, so 2 still applies after the
//     last one; a root woken again later counts as a new entry of 2.
//     It stays sound: a sleeping root lies below no awake blocked state and
//     is nobody's predecessor (the consistency checker fails otherwise), so
//     when the work set runs empty the awake states of M still hold a
//     predecessor basis of every awake state, and the sleeping roots are
//     not part of the answer.
//  5. The chain of step 2 is finite but can be made very long by an order
//     that keeps expanding ever wider (or deeper) states while the small
//     states that would subsume them wait. Large first therefore gives
//     every second taking to the smallest priority (priority_set.h); small
//     first and the random order reach every waiting state by themselves.
// Which of several equal candidates comes first depends only on the order
// the states were built in (creation.h) and on --seed for the random order,
// so a run is the same on every repetition and from any input path. Run
// alone, nothing it does depends on the clock (the relaxation's budgets are
// counted in simplex iterations); beside the forward search, it depends on
// when the hand-overs arrive. Putting roots back to sleep keeps that
// dependence small:
// the trees a root grew only for states that a late hand-over prunes go
// when those states go.
#pragma once

#include "core/bstate.h"
#include "core/complement.h"
#include "core/priority_set.h"
#include "model/net.h"

#include <iosfwd>
#include <vector>

// Runs the backward search to its end, then the finish protocol and the
// statistics block. `replay` (a trace read earlier, or empty) fixes the
// first states taken; `ignore_fw` keeps the search going after the forward
// search has finished. k is carried by C and not used here.
// When `keep` of evidence_handover (coordination.h) is set, a search whose
// work set runs empty with the target not shown coverable hands over its
// minimal states (it clears them when it starts), except the sleeping
// roots, which were never expanded: the evidence of a safe verdict is built
// from them.
void Pre2(Net* model, unsigned k, unordered_priority_set<BState const*>::order_t order, complement_vec_t* C,
          std::vector<BState> const& replay, bool ignore_fw);

// The "Backward statistics:" block from the current counters.
void print_backward_statistics(std::ostream& os, bool finished_first);
