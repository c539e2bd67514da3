/*
 * Parses a text of expected answers into a map and looks single answers up in it. Storing and
 * looking up pass the id through the same key function, which lets ids with and without a year
 * meet. Parsing stops at the first bad line and keeps the entries before it, so the error must be
 * checked before the answers are used.
 */
#include "mcc/mcc_oracle.h"

#include "mcc/mcc_file_text.h"

#include <cctype>

namespace {

bool digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "<instance> <examination>", both words.
bool header(std::string_view line, mcc_oracle_t& oracle)
{
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0 || line.find(' ', space + 1) != std::string_view::npos)
        return false;
    oracle.instance = std::string(line.substr(0, space));
    oracle.examination = std::string(line.substr(space + 1));
    return !oracle.examination.empty();
}

} // namespace

std::string mcc_oracle_key(std::string_view id)
{
    const std::size_t last = id.rfind('-');
    if (last == std::string_view::npos || last < 5 || !digits(id.substr(last + 1)))
        return std::string(id);
    // Cannot wrap, as last is at least 5 here. For "X-2025-03" last is 6 and year is 1, which
    // gives the key "X-03".
    const std::size_t year = last - 5;
    if (id[year] != '-' || !digits(id.substr(year + 1, 4)))
        return std::string(id);
    return std::string(id.substr(0, year)) + std::string(id.substr(last));
}

mcc_oracle_t mcc_read_oracle(std::string_view text)
{
    mcc_oracle_t oracle;
    std::size_t number = 0;
    bool headed = false;
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline gives npos, which is clipped to the text's size; the next
        // start then lies past the end and stops the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        const std::optional<mcc_answer_line_t> parsed = mcc_parse_answer_line(line);
        // Tried only on a line that is no answer line, and accepted once, so the header may be
        // absent but a second one is an error.
        if (!parsed && !headed && header(line, oracle)) {
            headed = true;
            continue;
        }
        if (!parsed) {
            oracle.error = "line " + std::to_string(number) + ": not an answer line";
            return oracle;
        }
        // Ids that differ only in their year share a key and count as repeats.
        if (!oracle.answers.emplace(mcc_oracle_key(parsed->id), parsed->answer).second) {
            oracle.error = "line " + std::to_string(number) + ": a second answer for " + parsed->id;
            return oracle;
        }
    }
    return oracle;
}

mcc_oracle_t mcc_read_oracle_file(const std::string& path)
{
    std::string text;
    mcc_oracle_t oracle;
    if (!mcc_read_file(path, text, oracle.error))
        return oracle;
    return mcc_read_oracle(text);
}

std::string mcc_oracle_path(const std::string& folder, const std::string& instance, mcc_examination_t e)
{
    return folder + "/" + instance + "-" + std::string(mcc_examination_short(e)) + ".out";
}

const mcc_answer_t* mcc_oracle_answer(const mcc_oracle_t& oracle, std::string_view id)
{
    const auto it = oracle.answers.find(mcc_oracle_key(id));
    // Points into the oracle's map, so it must not outlive the oracle.
    return it == oracle.answers.end() ? nullptr : &it->second;
}
