// The evidence of a contest run as the checker reads it back: per answered
// question its answer and the facts that prove it, with places and
// transitions still by their ids (the check resolves them against the
// net). The format is the one kestrel writes (contest/contest_evidence.h
// describes it); this reader is the checker's own.
//
// Invariant: every block has a question id and an answer; a claim's fields
// are those of its kind; `line` is the line its block starts on.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::int64_t>> named_weights_t;

struct claimed_atom_t {
    std::int64_t bound = 0; // sum of weight * m[place] >= bound
    named_weights_t terms;
};

struct claimed_trap_t {
    std::int64_t weight = 0;
    std::vector<std::string> places;
};

struct claimed_cube_t {
    std::vector<claimed_atom_t> atoms;
    std::vector<std::int64_t> atom_weights;
    named_weights_t place_weights;
    std::vector<claimed_trap_t> traps;
};

struct contest_claim_t {
    enum kind_t { run, refuted, bounded, explored, pump, certificate } kind = run;
    std::string about_place;      // OneSafe: the place it is about; empty otherwise
    std::string about_transition; // QuasiLiveness: the transition it is about; empty otherwise
    std::vector<std::string> fires;      // run, pump
    std::vector<claimed_cube_t> cubes;   // refuted
    std::uint64_t bound = 0;             // bound
    std::int64_t scale = 1;              // bound
    named_weights_t weights;             // bound
    std::uint64_t markings = 0;          // explored
    std::string certificate_text;        // certificate: the net certificate's lines
    unsigned line = 0;
};

struct contest_block_t {
    std::string question;
    std::string answer;
    std::vector<contest_claim_t> claims;
    unsigned line = 0;
};

struct contest_witness_t {
    std::string examination;
    std::vector<contest_block_t> blocks;
};

// Throws std::runtime_error naming the line for anything that does not
// follow the format.
contest_witness_t read_contest_witness(std::istream& in);
// Whether a text starts as contest evidence does.
bool is_contest_witness_text(const std::string& first_line);
