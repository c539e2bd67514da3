// The names of an output's temporaries: a name is recognised as a temporary
// of OUT, with its writer's pid, only when it is one of the two forms in
// full. Hand-picked look-alikes, the long-name form, and many generated
// names against an independent regular expression.
#include "io/temporary_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct name_case_t {
    const char* entry;
    const char* file_name;
    std::optional<pid_t> writer;
};

TEST(TemporaryNames, RecognisesTheTwoFormsInFullAndNothingElse)
{
    const std::vector<name_case_t> cases = {
        {"out.json.tmp.123.abcDE9", "out.json", 123},
        {"out.json.tmp.interrupted.77", "out.json", 77},
        {"out.json.tmp.2147483647.zzzzzz", "out.json", 2147483647},
        {"a+b(1)*.w.tmp.5.AAAAAA", "a+b(1)*.w", 5},
        {"out.json.tmp.5.tmp.9.abcdef", "out.json.tmp.5", 9},
        // another file's temporary, or one that only looks like it
        {"out.json.tmp.5.tmp.9.abcdef", "out.json", std::nullopt},
        {"out.jsonX.tmp.123.abcdef", "out.json", std::nullopt},
        {"Xout.json.tmp.123.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.123.abcdef", "out.jso", std::nullopt},
        {"out.json.tmp.123.abcdef.bak", "out.json", std::nullopt},
        {"out.json.tmp.123.abcdef~", "out.json", std::nullopt},
        {"out.json.tmp.123.abcde", "out.json", std::nullopt},
        {"out.json.tmp.123.abcdefg", "out.json", std::nullopt},
        {"out.json.tmp.123.ab-def", "out.json", std::nullopt},
        {"out.json.tmp.123.ab.def", "out.json", std::nullopt},
        {"out.json.tmp.123.", "out.json", std::nullopt},
        {"out.json.tmp.abcdef", "out.json", std::nullopt}, // without a pid: never removed
        {"out.json.tmp..abcdef", "out.json", std::nullopt},
        {"out.json.tmp.0123.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.0.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.-5.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.+5.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.12a.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.2147483648.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.99999999999.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.interrupted.", "out.json", std::nullopt},
        {"out.json.tmp.interrupted.0", "out.json", std::nullopt},
        {"out.json.tmp.interrupted.12x", "out.json", std::nullopt},
        {"out.json.tmp.interrupted.12.bak", "out.json", std::nullopt},
        {"out.json.tmp.interrupted.12.abcdef", "out.json", std::nullopt},
        {"out.json.tmp.", "out.json", std::nullopt},
        {"out.json", "out.json", std::nullopt},
        {".tmp.123.abcdef", "", std::nullopt},
    };
    for (const name_case_t& c : cases)
        EXPECT_EQ(temporary_writer(c.entry, c.file_name), c.writer) << c.entry << " of " << c.file_name;
}

// What this process creates is recognised as its own, beside the output.
TEST(TemporaryNames, ThisWritersTemplateIsRecognisedWithItsPid)
{
    const std::string name = writer_temporary_template("some/dir/out.smt2");
    const std::string folder = "some/dir/";
    ASSERT_EQ(name.rfind(folder, 0), 0u) << name;
    ASSERT_EQ(name.substr(name.size() - 6), "XXXXXX");
    std::string filled = name.substr(folder.size());
    filled.replace(filled.size() - 6, 6, "q1W2e3");
    EXPECT_EQ(filled, "out.smt2.tmp." + std::to_string(::getpid()) + ".q1W2e3");
    EXPECT_EQ(temporary_writer(filled, "out.smt2"), ::getpid());
}

// A name too long for the suffix gets a hidden name of fixed length in the
// same folder, still tied to its own file: a name differing in one letter
// has other temporaries.
TEST(TemporaryNames, LongNamesHaveTemporariesOfTheirOwn)
{
    const std::string long_name(240, 'n');
    std::string other = long_name;
    other[120] = 'm';
    const std::string name = writer_temporary_template("dir/" + long_name);
    ASSERT_EQ(name.rfind("dir/.kestrel.tmp.", 0), 0u) << name;
    std::string filled = name.substr(4);
    EXPECT_LE(filled.size(), 255u);
    filled.replace(filled.size() - 6, 6, "abcdef");
    EXPECT_EQ(temporary_writer(filled, long_name), ::getpid());
    EXPECT_EQ(temporary_writer(filled, other), std::nullopt);
    const std::string interrupted = temporary_name("dir/" + long_name, "interrupted.42").substr(4);
    EXPECT_EQ(temporary_writer(interrupted, long_name), 42);
    EXPECT_EQ(temporary_writer(interrupted, other), std::nullopt);
}

// The rule spelled as a regular expression, with the pid's range.
std::optional<pid_t> expected_writer(const std::string& entry, const std::string& file_name)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    static std::map<std::string, std::regex> forms;
    if (forms.count(file_name) == 0) {
        const std::string quoted = std::regex_replace(file_name, special, R"(\$&)");
        forms.emplace(file_name,
                      "^" + quoted + R"(\.tmp\.(?:([1-9][0-9]*)\.[A-Za-z0-9]{6}|interrupted\.([1-9][0-9]*))$)");
    }
    std::smatch m;
    if (!std::regex_match(entry, m, forms.at(file_name)))
        return std::nullopt;
    const std::string digits = m[1].matched ? m[1].str() : m[2].str();
    if (digits.size() > 10 || std::stoll(digits) > INT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(std::stoll(digits));
}

std::string random_piece(std::mt19937& rng, const std::string& file_name)
{
    const auto pick = [&rng](const std::string& from, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        return s;
    };
    const std::string letters = "abcXYZ0189";
    switch (std::uniform_int_distribution<int>(0, 8)(rng)) {
    case 0:
        return file_name;
    case 1:
        return ".tmp.";
    case 2:
        return ".";
    case 3:
        return "interrupted.";
    case 4:
        return pick("0123456789", std::uniform_int_distribution<int>(1, 11)(rng));
    case 5:
        return pick(letters, 6);
    case 6:
        return pick(letters, std::uniform_int_distribution<int>(5, 7)(rng));
    case 7:
        return pick("-~.x", 1);
    default:
        return "bak";
    }
}

// Names made of the forms' own pieces: a quarter from nothing, the rest
// starting like a temporary of the file, some of those exactly of a form
// and then perhaps extended; each compared with the regular expression.
TEST(TemporaryNames, GeneratedNamesAgreeWithTheRegularExpression)
{
    std::mt19937 rng(20270103);
    const std::vector<std::string> file_names = {"w", "out.json", "a.tmp", "x.tmp.1", "r+e(1).smt2"};
    int matched = 0, refused = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string& file_name = file_names[i % file_names.size()];
        const std::string pid = std::to_string(1 + rng() % 4000000);
        std::string entry = i % 4 == 0 ? "" : file_name + ".tmp.";
        if (i % 8 == 1)
            entry += pid + ".aZ09bY";
        if (i % 8 == 2)
            entry += "interrupted." + pid;
        const bool formed = i % 8 == 1 || i % 8 == 2;
        const int pieces = std::uniform_int_distribution<int>(formed ? 0 : 1, formed ? 2 : 5)(rng);
        for (int k = 0; k < pieces; ++k)
            entry += random_piece(rng, file_name);
        const std::optional<pid_t> expected = expected_writer(entry, file_name);
        ASSERT_EQ(temporary_writer(entry, file_name), expected) << "\"" << entry << "\" of \"" << file_name << "\"";
        ++(expected ? matched : refused);
    }
    // Both answers are well represented, so the comparison says something.
    EXPECT_GT(matched, 1000);
    EXPECT_GT(refused, 1000);
}

} // namespace
