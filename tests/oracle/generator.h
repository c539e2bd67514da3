// Seeded random generator of small thread transition systems, targets and
// initial-state settings, for differential testing against the oracle.
//
// Invariant: a Case is fully determined by its seed (std::mt19937 with
// modulo-based draws, no std distributions), its system has no duplicate
// transition, and `tts` / `target_text` parse back to `system` / `target`.
#pragma once

#include <cstdint>
#include <string>

#include "oracle.h"

namespace oracle {

struct Case {
    std::uint32_t seed = 0;
    System system;   // S and L in 1..4, 0..8 transitions
    std::string tts;  // the system as .tts text
    State target;    // 1 to 3 threads
    std::string target_text;
    unsigned i_shared = 0;
    unsigned i_local = 0;
    bool single = false;
};

Case generate_case(std::uint32_t seed);

// The .tts text of a system; `comment`, if not empty, becomes a leading
// "# ..." line.
std::string to_tts(const System& sys, const std::string& comment = "");

}  // namespace oracle
