// Exploration trace files: header, appended lines, and reading them back.
#include "backward/trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The process id keeps test processes running at the same time apart, and the counter keeps calls
// within one process apart. Only a name is made, no file, which the missing-file test relies on.
std::string temp_path()
{
    static int counter = 0;
    return testing::TempDir() + "trace_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".tts";
}

// A file that cannot be opened gives an empty string, so its absence shows up as a failed
// comparison.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// States are compared by their printed form, so expected texts must list the locals in sorted
// order: a state built from "1|3,0" prints as "1|0,3".
std::vector<std::string> texts(const std::vector<BState>& states)
{
    std::vector<std::string> out;
    for (const BState& s : states) {
        std::ostringstream os;
        os << s;
        out.push_back(os.str());
    }
    return out;
}

// The dimensions are static members shared by all states, so a guard must exist before a test
// builds or reads any. The destructor sets them to zero instead of restoring earlier values, so
// guards must not be nested.
struct dims_guard_t {
    dims_guard_t(std::size_t S, std::size_t L) { BState::S = S, BState::L = L; }
    ~dims_guard_t() { BState::S = BState::L = 0; }
};

} // namespace

TEST(Trace, WrittenLinesReadBackInOrder)
{
    dims_guard_t dims(3, 4);
    const std::string path = trace_path(temp_path());
    write_trace_header(path, BState::S, BState::L, 2);
    append_trace_line(path, BState("1|3,0", false));
    append_trace_line(path, BState("2|1,1,1", false));
    EXPECT_FALSE(std::filesystem::exists(path)); // under a temporary name until closed
    close_trace();
    EXPECT_EQ(slurp(path), "3 4 2\n1|0,3\n2|1,1,1\n");

    testing::internal::CaptureStdout();
    const std::vector<BState> trace = read_trace(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trace input file " + path + " successfully opened\n");
    EXPECT_EQ(texts(trace), (std::vector<std::string>{"1|0,3", "2|1,1,1"}));
    for (const BState& s : trace)
        EXPECT_EQ(s.nb, nullptr);

    // A new trace replaces the old one only when it is closed.
    write_trace_header(path, BState::S, BState::L, 2);
    EXPECT_EQ(slurp(path), "3 4 2\n1|0,3\n2|1,1,1\n");
    close_trace();
    EXPECT_EQ(slurp(path), "3 4 2\n");
    std::filesystem::remove(path);
}

TEST(Trace, ReaderCases)
{
    dims_guard_t dims(3, 4);
    struct case_t {
        const char* name;
        std::string content;
        std::string error;
        std::vector<std::string> states;
    };
    // The guard's 3 and 4 must match the first two header numbers. The third may differ, as 9 does
    // here, but must still be a number: "3 4 x" is rejected.
    const std::vector<case_t> cases = {
        {"header only", "3 4 2\n", "", {}},
        {"comments and blank lines", "3 4 9 # k is not compared\n\n# note\n  1|2 # taken first\n\t\n0|0,0\n", "",
         {"1|2", "0|0,0"}},
        {"header over lines", "3\n4\n2\n2|3\n", "", {"2|3"}},
        {"other local count", "3 5 2\n1|2\n", "trace @ has invalid dimensions", {}},
        {"other shared count", "2 4 2\n", "trace @ has invalid dimensions", {}},
        {"empty file", "", "trace @ has invalid dimensions", {}},
        {"header not numbers", "3 4 x\n1|2\n", "trace @ has invalid dimensions", {}},
        {"malformed line", "3 4 2\n1|2\n1|x\n", "trace @: invalid state string: 1|x", {}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_path();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path) << c.content;
        std::string error;
        // Stays empty when the reader throws, so the malformed-line case expects no states
        // although "1|2" precedes the bad line.
        std::vector<BState> trace;
        testing::internal::CaptureStdout();
        try {
            trace = read_trace(path);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Ends the capture after success and failure alike; the next case could not start its own
        // otherwise.
        testing::internal::GetCapturedStdout();
        // "@" stands for the trace's path.
        std::string expected = c.error;
        if (const auto at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, path);
        EXPECT_EQ(error, expected);
        EXPECT_EQ(texts(trace), c.states);
        std::filesystem::remove(path);
    }
}

TEST(Trace, MissingFileIsAnInputError)
{
    const std::string path = temp_path();
    EXPECT_THROW(
        {
            try {
                read_trace(path);
            } catch (const std::logic_error& e) {
                EXPECT_EQ(std::string(e.what()), "cannot read from input file " + path + " (No such file or directory)");
                // Rethrown so that the outer check still sees the exception once its text has been
                // compared.
                throw;
            }
        },
        std::logic_error);
}
