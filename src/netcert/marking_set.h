// A set of markings asked "does one of you lie below this marking?", the
// question every closure check of an upward-closed set asks. Each marking
// is kept with the places it marks as bits modulo 64: a marking whose bits
// are not all among those of m does not lie below m, which spares most
// comparisons.
//
// Invariant: `entries_` holds one entry per marking added, in order.
#pragma once

#include "netcert/net_rules.h"

#include <cstdint>
#include <vector>

class marking_set
{
public:
    void add(const marking_t& m) { entries_.push_back({bits(m), m}); }
    // Whether some marking of the set lies below `m`.
    bool below(const marking_t& m) const;
    std::size_t size() const { return entries_.size(); }
    const marking_t& at(std::size_t i) const { return entries_[i].m; }

    static std::uint64_t bits(const marking_t& m);

private:
    struct entry_t {
        std::uint64_t bits;
        marking_t m;
    };
    std::vector<entry_t> entries_;
};
