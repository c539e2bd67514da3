/*
 * Looks for the first clash and returns it as a message with the outputs involved, or nullopt.
 * Outputs are taken in order, each tested against the inputs, then the later outputs, then the
 * families; inputs meet the families last, so that clash is reported only when no output has one.
 * Families are matched by name alone, other files by same_file.
 */
#include "io/output_conflicts.h"

#include "io/same_file.h"

namespace {

// Prefix and suffix must not overlap, and the suffix offset would wrap on a shorter path, hence
// the length test: with prefix "net." and suffix ".dot", "net.dot" has 7 characters, under the 8
// needed, and is no member.
bool in_family(const std::string& path, const file_family_t& f)
{
    const std::string p = normal_path(path);
    return p.size() >= f.prefix.size() + f.suffix.size() && p.compare(0, f.prefix.size(), f.prefix) == 0 &&
           p.compare(p.size() - f.suffix.size(), f.suffix.size(), f.suffix) == 0;
}

std::string refusal(const run_file_t& output, const std::string& why)
{
    return "cannot write the " + output.what + " to " + output.path + ": " + why;
}

std::optional<output_conflict_t> conflict_with_input(const run_file_t& out, const run_files_t& files)
{
    for (const run_file_t& in : files.inputs)
        if (same_file(out.path, in.path, in.path == "-"))
            return output_conflict_t{refusal(out, "it is " + in.what), {out.what}};
    return std::nullopt;
}

std::optional<output_conflict_t> conflict_with_output(const run_file_t& out, const run_file_t& other)
{
    const bool both_standard = out.path == "-" && other.path == "-";
    // A lone "-" matches no path, so same_file is asked only about two real paths.
    if (!both_standard && (out.path == "-" || other.path == "-" || !same_file(out.path, other.path)))
        return std::nullopt;
    const std::string where = both_standard ? "standard output" : out.path;
    return output_conflict_t{"the " + out.what + " and the " + other.what + " cannot both be written to " + where,
                             {out.what, other.what}};
}

std::optional<output_conflict_t> conflict_with_family(const run_file_t& file, const file_family_t& f, bool output)
{
    if (file.path == "-" || !in_family(file.path, f))
        return std::nullopt;
    // An output is refused itself; for an input the family gives way, so only the family is listed
    // as involved.
    if (output)
        return output_conflict_t{refusal(file, "the " + f.what + " are written there"), {file.what, f.what}};
    return output_conflict_t{"cannot write the " + f.what + ": they would overwrite " + file.what + " " + file.path,
                             {f.what}};
}

} // namespace

std::optional<output_conflict_t> find_output_conflict(const run_files_t& files)
{
    for (std::size_t i = 0; i < files.outputs.size(); ++i) {
        const run_file_t& out = files.outputs[i];
        if (out.path != "-")
            if (auto c = conflict_with_input(out, files))
                return c;
        for (std::size_t j = i + 1; j < files.outputs.size(); ++j)
            if (auto c = conflict_with_output(out, files.outputs[j]))
                return c;
        for (const file_family_t& f : files.families)
            if (auto c = conflict_with_family(out, f, true))
                return c;
    }
    for (const run_file_t& in : files.inputs)
        for (const file_family_t& f : files.families)
            if (auto c = conflict_with_family(in, f, false))
                return c;
    return std::nullopt;
}
