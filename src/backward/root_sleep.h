// Roots put back to sleep. When only the target is asked for, a root of
// the complement's frontier sleeps until a live state needs it: a state of
// another tree has it as a predecessor, or an awake blocked state lies
// above it (and relies on its expansion for its own predecessors). A prune
// can take away the last such state; the root's tree then serves nothing,
// yet would keep the search busy, and how much of it grew before the prune
// would depend on when the forward search's hand-over came. So at the end
// of every prune step, each root that may have lost its last need
// (`bw_stores_t::unneeded`) and no longer has one sleeps again: its tree
// leaves as in a prune (states shared with other trees move there), and it
// stays in M unexpanded, as it was before it was woken.
//
// Invariant kept: a sleeping root has no tree, is nobody's predecessor and
// lies below no awake blocked state; so the expanded states still cover
// the predecessors of every awake state when the work set runs empty.
#pragma once

#include "backward/bw_stores.h"

// Puts every root of `st.unneeded` that no live state needs back to sleep,
// including those whose need went with the trees put to sleep meanwhile,
// and empties the set. Returns the number of roots put to sleep.
unsigned put_unneeded_roots_to_sleep(bw_stores_t& st);
