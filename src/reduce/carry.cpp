/*
 * Translates results of the reduced net into the original's indices through the tables of the
 * reduction: a run by joining transition words, a marking by looking up each visible place.
 */
#include "reduce/carry.h"

std::vector<unsigned> carry_run(const reduction_t& r, const std::vector<unsigned>& reduced_run)
{
    std::vector<unsigned> run;
    for (const unsigned t : reduced_run)
        run.insert(run.end(), r.transition_word[t].begin(), r.transition_word[t].end());
    return run;
}

std::vector<std::pair<unsigned, std::int64_t>> visible_values(const reduction_t& r,
                                                              const std::vector<std::int64_t>& reduced_marking)
{
    std::vector<std::pair<unsigned, std::int64_t>> values;
    // Needs every visible place to have a reduced index; the order follows `visible_places`.
    for (const unsigned p : r.visible_places)
        values.emplace_back(p, reduced_marking[static_cast<unsigned>(r.place_of[p])]);
    return values;
}
