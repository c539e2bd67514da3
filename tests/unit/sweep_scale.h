// How much of a generated sweep a test run takes: the environment variable
// KESTREL_SWEEP_SCALE, read the same way by every large generated
// comparison (and by the end-to-end scripts, tests/e2e/check.sh).
//
//   unset, "" or "1"   every case (the default)
//   "1/N"              one case in N: slice 0 of N
//   "1/N:R"            one case in N: slice R of N (0 <= R < N)
//
// A case's slice is a fixed hash of its index, not the index modulo N: the
// sweeps alternate their generators and settings with the seed (seed % 2,
// seed % 3, ...), and a slice by residue would meet only some of them. The
// slices of one N share out every case exactly once. A slice keeps the
// sweep's own seeds, so a case that fails in a slice fails the same way in
// the full sweep. Invariant: `divisor >= 1` and `offset < divisor`; a
// malformed value is a test failure, not a silent full run.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sweep {

struct scale_t {
    std::uint64_t divisor = 1;
    std::uint64_t offset = 0;

    // The slice of the case with this index (counted from 0 in the sweep's
    // own order): bits 16 and up of a multiplicative hash, modulo N.
    std::uint64_t slice_of(std::uint64_t index) const
    {
        const std::uint32_t hash = static_cast<std::uint32_t>(index * 2654435761u);
        return (hash >> 16) % divisor;
    }

    // Whether the case with this index belongs to the slice.
    bool takes(std::uint64_t index) const { return slice_of(index) == offset; }

    // How many of the cases with index 0 to `total` - 1 the slice takes.
    std::uint64_t share(std::uint64_t total) const
    {
        std::uint64_t n = 0;
        for (std::uint64_t i = 0; i < total; ++i)
            n += takes(i);
        return n;
    }

    bool full() const { return divisor == 1; }

    std::string text() const
    {
        return full() ? std::string("1")
                      : "1/" + std::to_string(divisor) + (offset ? ":" + std::to_string(offset) : std::string());
    }
};

// Reads a scale ("1", "1/N" or "1/N:R"); throws std::invalid_argument on
// anything else.
inline scale_t parse_scale(const std::string& text)
{
    scale_t s;
    if (text.empty() || text == "1")
        return s;
    const std::invalid_argument bad("KESTREL_SWEEP_SCALE: expected 1, 1/N or 1/N:R with 0 <= R < N, got \"" +
                                    text + "\"");
    const auto number = [&](std::size_t from, std::size_t to) {
        const std::string digits = text.substr(from, to - from);
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            throw bad;
        return static_cast<std::uint64_t>(std::stoul(digits));
    };
    if (text.rfind("1/", 0) != 0)
        throw bad;
    const std::size_t colon = text.find(':');
    s.divisor = number(2, colon == std::string::npos ? text.size() : colon);
    if (colon != std::string::npos)
        s.offset = number(colon + 1, text.size());
    if (s.divisor == 0 || s.offset >= s.divisor)
        throw bad;
    return s;
}

// The scale this process runs with.
inline scale_t scale()
{
    const char* text = std::getenv("KESTREL_SWEEP_SCALE");
    return parse_scale(text ? text : "");
}

} // namespace sweep
