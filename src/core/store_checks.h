// Independent consistency checkers for the minimal-element store and the
// k-cover complement. Each recomputes what the incremental structure should
// hold by brute force and returns a description of the first violation, or
// an empty string when everything holds. They are always compiled; the
// engines call them after every operation when `run_consistency_checks` is
// set, and the tests call them directly.
#pragma once

#include "core/antichain.h"
#include "core/complement.h"

#include <string>

// Which order the stored states must avoid among themselves.
enum class store_policy_t { any, minimal, maximal };

// Edges are exactly the covering pairs among the linked nodes and the two
// sentinels, `lower`/`upper` mirror each other, every normal node has
// neighbours on both sides and no sentinel holds states.
std::string check_covering_graph(const antichain_t::CG_t& g);

// The graph check, plus: every stored state sits on the node of its support
// and every hung state is stored (as that very pointer); a node exists
// exactly while it holds states; and, by policy, no stored state lies below
// (minimal) or above (maximal) another.
std::string check_antichain(const antichain_t& a, store_policy_t policy);

// Every antichain holds only states of its own shared state and passes
// `check_antichain`; the running totals match the contents.
std::string check_vec_antichain(const vec_antichain_t& v, store_policy_t policy);

// The three sets are disjoint and hold sorted multisets of sizes 1..k over
// 0..L-1; `covered` is downward closed; `frontier` is exactly the minimal
// uncovered multisets; `candidates` is exactly the other uncovered
// multisets with a covered sub-multiset one size smaller; every candidate's
// counter is its number of uncovered sub-multisets one size smaller, and the
// waiting list of every uncovered stored node names exactly the candidates
// it is such a sub-multiset of.
std::string check_complement_set(const complement_set& cs);

// Every created set passes `check_complement_set` with the vector's L and k.
std::string check_complement_vec(const complement_vec& cv);
