/*
 * Scales the floating-point weights several ways and rounds each to integers, returning the
 * distinct non-empty results in scale order, so multiples of the smallest entry come first.
 */
#include "relax/relax_rational.h"

#include <algorithm>
#include <cmath>

std::vector<std::vector<std::pair<unsigned, std::int64_t>>> integer_candidates(const std::vector<double>& y)
{
    double top = 0;
    for (double v : y)
        if (std::isfinite(v))
            top = std::max(top, v);
    std::vector<std::vector<std::pair<unsigned, std::int64_t>>> out;
    if (!(top > 0))
        return out;
    double low = top;
    // Entries up to a billionth of the largest don't set `low`, or they would inflate every k /
    // low.
    for (double v : y)
        if (v > top * 1e-9)
            low = std::min(low, v);
    // Scalings relative to the smallest entry (weights that are small
    // integers) and to the largest one (fractions with small denominators).
    std::vector<double> scales;
    for (double k : {1.0, 2.0, 3.0, 4.0, 6.0, 12.0})
        scales.push_back(k / low);
    for (double d : {1.0, 2.0, 6.0, 12.0, 60.0, 840.0, 27720.0, 720720.0, 1e9})
        scales.push_back(d / top);
    for (double scale : scales) {
        // Keeps weights below 2^53, well within llround's range.
        if (top * scale > 4e15)
            continue;
        std::vector<std::pair<unsigned, std::int64_t>> w;
        for (unsigned p = 0; p < y.size(); ++p)
            if (std::isfinite(y[p]) && y[p] > 0) {
                // For y = {0.5, 0.25}, 1 / low = 4 gives 2 and 1; 1 / top = 2 gives 1 and 1, since
                // halves round away from zero.
                const std::int64_t v = std::llround(y[p] * scale);
                if (v > 0)
                    w.emplace_back(p, v);
            }
        if (!w.empty() && std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(std::move(w));
    }
    return out;
}
