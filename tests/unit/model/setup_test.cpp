// Problem set-up: dimensions, target as text or from a file, and the
// initial state built from the options.
#include "model/net.h"
#include "model/setup.h"
#include "process_state_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes the content to a path made unique by process id and counter and returns that path; the
// caller removes the file. The stream closes at the end of its statement, so the file is complete
// on return.
std::string temp_file(const std::string& stem, const std::string& content)
{
    static int counter = 0;
    const std::string path =
        testing::TempDir() + "setup_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + stem;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Gives the form a state prints through its stream operator, so that the table can hold states as
// plain strings.
template <class T> std::string text(const T& s)
{
    std::ostringstream os;
    os << s;
    return os.str();
}

// A marker compared by its characters; the test replaces it with the real path before calling
// load_problem.
const char* const from_file = "@file"; // the target is the path of `target_file`

// One problem: the options to load it with, then either the expected error or the expected states.
// The state fields are compared only when the error is empty.
struct setup_case_t {
    const char* name;
    std::string net_text; // empty: no input file given
    std::string target;
    std::string target_file; // content of the target file, for `from_file`
    // Passed on as they are, so a row can hold values outside the net's range to provoke the range
    // errors.
    unsigned i_shared, i_local;
    bool i_single;
    std::string error; // expected error; empty: loads
    // With i_single the initial local state stands before the slash and the spawn pool after it,
    // as in "0|1/2"; without it both follow the slash, as in "0/0,2".
    std::string init;  // initial state in text form
    // Local states print in ascending order: a target file with 1|1,0,1 gives 1|0,1,1.
    std::string target_fw;
};

// States 0 and 1 exist on both sides, so 2 is the first value out of range. These strings stand
// above setup_cases because the table is built from them at start-up.
const std::string two_by_two = "2 2\n0 0 -> 1 1\n";
const std::string form = "a state text is a shared state, \"|\" and local states separated by commas, e.g. 1|0,1,1";
const std::string how_to_target = "give the state to cover with --target, e.g. --target '1|0,2' (shared state 1 "
                                  "with at least one thread in local 0 and one in local 2)";
// Loading this net adds shared state 2 and the pool as local state 2.
const std::string spawning = "2 2\n0 0 +> 1 1\n";

// A target that does not parse as a state is tried as a file name, so those messages give both the
// file error and the reason it is no state text. A target that parses but is out of range, such as
// 1|2, gets only the range error. The pool is refused as an initial local state, and the message
// still counts 2 local states. In the huge row the cut keeps 40 characters, so "1|" leaves room
// for 38 nines of the 100002 characters.
const std::vector<setup_case_t> setup_cases = {
    {"no input file", "", "1|1", "", 0, 0, false, "No input file specified", "", ""},
    {"no shared states", "0 2\n", "1|1", "", 0, 0, false,
     "Input file % has invalid dimensions: the header at line 1 gives 0 shared states", "", ""},
    {"only one number", "3\n", "1|1", "", 0, 0, false,
     "Input file % has invalid dimensions: the header at line 1 has one number; the number of local states is missing", "",
     ""},
    {"no target", two_by_two, "", "", 0, 0, false, "no target specified: " + how_to_target, "", ""},
    {"no target, one named in the file's comments", "# Run: kestrel --target '1|1' net.tts\n" + two_by_two, "", "", 0, 0,
     false, "no target specified: " + how_to_target + "; the file's comments name the target 1|1: --target '1|1'", "",
     ""},
    {"target text", two_by_two, "1|0,1,1", "", 0, 0, false, "", "0/0", "1|0,1,1"},
    {"target file", two_by_two, from_file, "1|1,0,1 the rest is ignored\n2|0", 0, 0, false, "", "0/0", "1|0,1,1"},
    {"missing target file", two_by_two, "no/such/target", "", 0, 0, false,
     "cannot read from target input file no/such/target (No such file or directory; not a state text either: shared state "
     "\"no/such/target\" is not a number; " + form + ")",
     "", ""},
    {"target file without a state", two_by_two, from_file, "1|x\n", 0, 0, false,
     "invalid target file (only one target in the first line supported): @ begins with \"1|x\": local state "
     "\"x\" is not a number; " + form, "", ""},
    {"empty target file", two_by_two, from_file, "", 0, 0, false,
     "invalid target file (only one target in the first line supported): @ holds no word; " + form, "", ""},
    {"target local out of range", two_by_two, "1|2", "", 0, 0, false,
     "invalid target 1|2: local state 2 out of range (the net has 2 local states)", "", ""},
    {"target shared out of range", two_by_two, "2|0", "", 0, 0, false,
     "invalid target 2|0: shared state 2 out of range (the net has 2 shared states)", "", ""},
    {"target of bars only", two_by_two, "||", "", 0, 0, false,
     "cannot read from target input file || (No such file or directory; not a state text either: it names no "
     "state; " + form + ")", "", ""},
    // Stray separators make no state: the parser would skip them and run
    // with another target than the one written.
    {"target with a second bar", two_by_two, "1|0|1", "", 0, 0, false,
     "cannot read from target input file 1|0|1 (No such file or directory; not a state text either: it has more "
     "than one \"|\"; " + form + ")", "", ""},
    {"target with an empty local", two_by_two, "1|0,,1", "", 0, 0, false,
     "cannot read from target input file 1|0,,1 (No such file or directory; not a state text either: two \",\" "
     "stand together (an empty local state); " + form + ")", "", ""},
    {"target with a trailing comma", two_by_two, "1|0,", "", 0, 0, false,
     "cannot read from target input file 1|0, (No such file or directory; not a state text either: a \",\" stands "
     "at an end of the local states; " + form + ")", "", ""},
    {"target file with a stray bar", two_by_two, from_file, "1||0\n", 0, 0, false,
     "invalid target file (only one target in the first line supported): @ begins with \"1||0\": it has more than "
     "one \"|\"; " + form, "", ""},
    {"negative target local", two_by_two, "1|0,-1", "", 0, 0, false,
     "cannot read from target input file 1|0,-1 (No such file or directory; not a state text either: local state -1 is "
     "negative; " + form + ")",
     "", ""},
    {"huge target text, cut in the message", two_by_two, "1|" + std::string(100000, '9'), "", 0, 0, false,
     "cannot read from target input file 1|" + std::string(38, '9') + "... (100002 characters) (File name too long; "
     "not a state text either: local state " + std::string(40, '9') + "... (100000 characters) is too "
     "large; " + form + ")",
     "", ""},
    {"single initial thread", two_by_two, "1|1", "", 0, 0, true, "", "0|0", "1|1"},
    {"state text without locals names a file", two_by_two, "0", "", 1, 1, true,
     "cannot read from target input file 0 (No such file or directory; not a state text either: no local states after the "
     "shared state; " + form + ")",
     "", ""},
    {"initial state set", two_by_two, "1|1", "", 1, 1, false, "", "1/1", "1|1"},
    {"spawn pool joins the initial state", spawning, "1|1", "", 0, 0, false, "", "0/0,2", "1|1"},
    {"spawn pool with a single thread", spawning, "1|1", "", 0, 1, true, "", "0|1/2", "1|1"},
    {"initial shared out of range", two_by_two, "1|1", "", 2, 0, false,
     "initial shared state 2 out of range (the net has 2 shared states)", "", ""},
    {"initial local out of range", two_by_two, "1|1", "", 0, 5, false,
     "initial local state 5 out of range (the net has 2 local states)", "", ""},
    {"spawn pool is no initial local", spawning, "1|1", "", 0, 2, false,
     "initial local state 2 out of range (the net has 2 local states)", "", ""},
};

} // namespace

// Loads each row into the global net, compares the error text in full and, when none is expected,
// the states the net then holds.
TEST(Setup, TableOfProblems)
{
    const process_state_guard guard;
    for (const setup_case_t& c : setup_cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row loaded, so that a row which fails early cannot be judged by
        // old data.
        net.reset();
        problem_options_t options;
        std::vector<std::string> files;
        // Without a net text no file is made and input_file stays as constructed, which leads to
        // "No input file specified".
        if (!c.net_text.empty())
            files.push_back(options.input_file = temp_file("net.tts", c.net_text));
        options.target = c.target;
        if (c.target == from_file)
            files.push_back(options.target = temp_file("target", c.target_file));
        options.i_shared = c.i_shared;
        options.i_local = c.i_local;
        options.i_single = c.i_single;

        std::string error;
        testing::internal::CaptureStdout();
        try {
            load_problem(options);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The output is dropped, but the capture has to end on both paths before the next row
        // starts one.
        testing::internal::GetCapturedStdout();
        // "@" in an expected message stands for the target file's path, "%"
        // for the net file's.
        std::string expected = c.error;
        // The path is put in only for from_file rows, where options.target holds a temporary file.
        // Only the first "@" is replaced, so an expected message can hold one.
        if (const auto at = expected.find('@'); at != std::string::npos && c.target == from_file)
            expected.replace(at, 1, options.target);
        if (const auto at = expected.find('%'); at != std::string::npos)
            expected.replace(at, 1, options.input_file);
        EXPECT_EQ(error, expected);
        if (c.error.empty()) {
            EXPECT_EQ(text(net.init), c.init);
            EXPECT_EQ(text(net.target_fw), c.target_fw);
            // Checked with ASSERT because the lines below dereference the pointer.
            ASSERT_NE(net.target, nullptr);
            // The net holds the target twice, as target_fw and behind this pointer, and both must
            // print the same state.
            EXPECT_EQ(text(*net.target), c.target_fw);
            EXPECT_NE(net.target->nb, nullptr); // kept with its search-tree records
            EXPECT_TRUE(net.check_target);
            // Stays the option's value even when the spawn pool has joined the initial state.
            EXPECT_EQ(net.init_local, c.i_local);
        }
        // The list holds only paths that this row created, so a literal target such as
        // no/such/target is never passed to remove.
        for (const std::string& f : files)
            std::filesystem::remove(f);
    }
}
