// Which layout (marking_layout.h) the exploration packs its markings in:
// the widths from the largest counts seen, and whether the 1-bit places are
// listed (and in how many slots) or given a bit each. `automatic` lists them
// when the list, with room to grow, takes less than half the bits: a list
// costs time (a successor rewrites its slots from the first one changed),
// worth it where it saves much room. On the 278 nets of the Model Checking
// Contest selection, it made records 2 to 32 times smaller on 43 nets (4
// to 32 times on 16) at about the speed of a bit per place (at worst 0.8
// times as fast); listing whenever it took less than 3/4 of the bits ran
// up to 1.8 times slower for a third less room.
//
// Invariant of a chosen spec: every width holds the count it was chosen
// for, and slots (when not 0) is at least the most places it must list.
#pragma once

#include <cstdint>
#include <vector>

enum class marking_encoding_t {
    automatic,
    dense,  // a field for every place
    listed, // the 1-bit places listed whenever there are any
};

struct layout_spec_t {
    std::vector<std::uint8_t> widths;
    std::uint32_t slots = 0; // 0: dense
};

// The layout for these widths when the 1-bit places hold at most `ones`
// tokens together in any marking to be stored.
layout_spec_t choose_layout(std::vector<std::uint8_t> widths, std::uint32_t ones, marking_encoding_t encoding);
