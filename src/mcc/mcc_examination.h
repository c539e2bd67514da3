// The contest's examinations this code answers, by the names the contest
// gives them (BK_EXAMINATION, the property files, the answer lines of
// OneSafe and QuasiLiveness) and the short forms of the oracle's files.
//
// Invariant: the tables of names and short forms list every examination
// once, in the order of the enumeration.
#pragma once

#include <optional>
#include <string_view>

enum class mcc_examination_t { reachability_cardinality, reachability_fireability, upper_bounds, one_safe, quasi_liveness };

std::string_view mcc_examination_name(mcc_examination_t e);  // "ReachabilityCardinality", ...
std::string_view mcc_examination_short(mcc_examination_t e); // "RC", "RF", "UB", "OS", "QL"
std::optional<mcc_examination_t> mcc_examination_named(std::string_view name); // either form

// The property file of the examination ("ReachabilityCardinality.xml"), or
// empty for the two that have none.
std::string_view mcc_examination_file(mcc_examination_t e);
