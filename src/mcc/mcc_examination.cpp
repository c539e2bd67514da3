/*
 * Maps examinations to their names, short forms and property files, and names back to
 * examinations, all from one constant table.
 */
#include "mcc/mcc_examination.h"

#include <array>
#include <cstddef>

namespace {

struct names_t {
    std::string_view name, short_form, file;
};

// The row order must match the enumeration, since lookups in both directions cast between row
// number and value: row 2 is upper_bounds.
constexpr std::array<names_t, 5> table{{
    {"ReachabilityCardinality", "RC", "ReachabilityCardinality.xml"},
    {"ReachabilityFireability", "RF", "ReachabilityFireability.xml"},
    {"UpperBounds", "UB", "UpperBounds.xml"},
    {"OneSafe", "OS", ""},
    {"QuasiLiveness", "QL", ""},
}};

} // namespace

std::string_view mcc_examination_name(mcc_examination_t e) { return table[static_cast<std::size_t>(e)].name; }

std::string_view mcc_examination_short(mcc_examination_t e) { return table[static_cast<std::size_t>(e)].short_form; }

std::string_view mcc_examination_file(mcc_examination_t e) { return table[static_cast<std::size_t>(e)].file; }

// The match is exact, case included: "RC" is found, "rc" is not.
std::optional<mcc_examination_t> mcc_examination_named(std::string_view name)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name || table[i].short_form == name)
            return static_cast<mcc_examination_t>(i);
    return std::nullopt;
}
