// The oracle's answer files (`<instance>-<RC|RF|UB|OS|QL>.out`): a first
// line "<instance> <examination>", then one answer line per question
// (mcc_answer.h), `?` where the tools agreed on none. Their ids lack the
// year that the property files' ids carry (`...-ReachabilityCardinality-03`
// answers `...-ReachabilityCardinality-2025-03`); questions are looked up
// by the id without its year.
//
// Invariant: a read oracle's error is empty and each entry is one parsed
// line; ids are unique (a repeated id is an error).
#pragma once

#include "mcc/mcc_answer.h"
#include "mcc/mcc_examination.h"

#include <string>
#include <string_view>
#include <unordered_map>

struct mcc_oracle_t {
    std::string instance;
    std::string examination;
    std::unordered_map<std::string, mcc_answer_t> answers; // by id without the year
    std::string error;

    bool ok() const { return error.empty(); }
};

// The id without a year segment "-YYYY" just before its last "-NN".
std::string mcc_oracle_key(std::string_view id);

mcc_oracle_t mcc_read_oracle(std::string_view text);
mcc_oracle_t mcc_read_oracle_file(const std::string& path);

// <folder>/<instance>-<short form>.out
std::string mcc_oracle_path(const std::string& folder, const std::string& instance, mcc_examination_t e);

// The oracle's answer to a question of a property file, or none.
const mcc_answer_t* mcc_oracle_answer(const mcc_oracle_t& oracle, std::string_view id);
