/*
 * Converts between answers and the lines that carry them. mcc_answer_text and answer_of are the
 * two halves of one spelling, so a change to either needs the same change in the other. The writer
 * refuses an id or technique that splitting at blanks would break apart, and the parser relies on
 * that to find words by position. Input that does not fit gives an empty optional in both
 * directions.
 */
#include "mcc/mcc_answer.h"

#include <charconv>

namespace {

// Line breaks count as blanks here although words_of splits only at spaces and tabs: one inside an
// id would cut the written line in two.
bool is_word(std::string_view w)
{
    return !w.empty() && w.find_first_of(" \t\r\n") == std::string_view::npos;
}

std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return words;
        // The last word may have no blank after it; the minimum turns npos into the end of the
        // line.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
}

std::optional<mcc_answer_t> answer_of(std::string_view text)
{
    if (text == "TRUE" || text == "FALSE")
        return mcc_truth_answer(text == "TRUE");
    if (text == "inf")
        return mcc_unbounded_answer();
    // A default answer has the unknown kind, so `?` parses successfully, unlike the nullopt for
    // malformed text.
    if (text == "?")
        return mcc_answer_t{};
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // "12x" yields 12 but stops at the x, so the end test refuses it; an empty word, a sign or a
    // value beyond 64 bits sets the error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return mcc_bound_answer(n);
}

} // namespace

// Fields a kind does not use get fixed values, because the defaulted operator== compares them too.
mcc_answer_t mcc_truth_answer(bool value) { return {mcc_answer_kind_t::truth, value, 0}; }
mcc_answer_t mcc_bound_answer(std::uint64_t bound) { return {mcc_answer_kind_t::bound, false, bound}; }
mcc_answer_t mcc_unbounded_answer() { return {mcc_answer_kind_t::unbounded, false, 0}; }

std::string mcc_answer_text(const mcc_answer_t& a)
{
    switch (a.kind) {
    case mcc_answer_kind_t::truth:
        return a.truth ? "TRUE" : "FALSE";
    case mcc_answer_kind_t::bound:
        return std::to_string(a.bound);
    case mcc_answer_kind_t::unbounded:
        return "inf";
    case mcc_answer_kind_t::unknown:
        break;
    }
    return "?";
}

std::optional<std::string> mcc_answer_line(std::string_view id, const mcc_answer_t& answer,
                                           const std::vector<std::string>& techniques)
{
    if (answer.kind == mcc_answer_kind_t::unknown || !is_word(id) || techniques.empty())
        return std::nullopt;
    std::string line = "FORMULA " + std::string(id) + " " + mcc_answer_text(answer) + " TECHNIQUES";
    for (const std::string& t : techniques) {
        if (!is_word(t))
            return std::nullopt;
        line += " " + t;
    }
    return line;
}

std::optional<mcc_answer_line_t> mcc_parse_answer_line(std::string_view line)
{
    const std::vector<std::string_view> words = words_of(line);
    // The size test must come first, since the others index up to words[3].
    if (words.size() < 4 || words[0] != "FORMULA" || words[3] != "TECHNIQUES")
        return std::nullopt;
    const std::optional<mcc_answer_t> answer = answer_of(words[2]);
    if (!answer)
        return std::nullopt;
    mcc_answer_line_t parsed{std::string(words[1]), *answer, {}};
    for (std::size_t i = 4; i < words.size(); ++i)
        parsed.techniques.emplace_back(words[i]);
    return parsed;
}
