// An answer to one question of the contest and the line the contest reads:
//
//   FORMULA <id> TRUE|FALSE|<n>|inf TECHNIQUES <words>
//
// where OneSafe and QuasiLiveness take the examination's name as id. The
// same lines make the oracle's files (mcc_oracle.h), which also write `?`
// for a question without an agreed answer. A question this program does
// not answer gets no line.
//
// Invariant: a written line has an id and techniques without blanks, at
// least one technique, and a known answer; a parsed line is one of those
// or has an unknown (`?`) answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class mcc_answer_kind_t { truth, bound, unbounded, unknown };

struct mcc_answer_t {
    mcc_answer_kind_t kind = mcc_answer_kind_t::unknown;
    bool truth = false;     // truth
    std::uint64_t bound = 0; // bound

    bool operator==(const mcc_answer_t&) const = default;
};

mcc_answer_t mcc_truth_answer(bool value);
mcc_answer_t mcc_bound_answer(std::uint64_t bound);
mcc_answer_t mcc_unbounded_answer();

// "TRUE", "FALSE", the number, "inf" or "?".
std::string mcc_answer_text(const mcc_answer_t& answer);

// The line without its newline, or none for an unknown answer, an id or a
// technique that is empty or holds a blank, or no technique.
std::optional<std::string> mcc_answer_line(std::string_view id, const mcc_answer_t& answer,
                                           const std::vector<std::string>& techniques);

struct mcc_answer_line_t {
    std::string id;
    mcc_answer_t answer;
    std::vector<std::string> techniques;
};

// A line as written above (blanks are spaces or tabs), or none.
std::optional<mcc_answer_line_t> mcc_parse_answer_line(std::string_view line);
