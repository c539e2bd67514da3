// Differential test of the whole program: for a few hundred generated
// systems (thread, broadcast and spawn transitions; parameterized and single
// initial states; targets of 1 to 3 threads), the verdict that the kestrel
// binary prints in every mode must match the independent checker's, and
// every verdict must come with evidence that its own check confirms.
#include "oracle/generator.h"
#include "oracle/oracle.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum class verdict_t { safe, unsafe, none };

struct run_result_t {
    verdict_t verdict = verdict_t::none;
    int status = -1;
    std::string output;
};

std::string read_file(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// Runs the binary on one case; the verdict is read from the exit status and
// cross-checked with the printed verdict line.
run_result_t run_kestrel(const fs::path& dir, const oracle::Case& c, const std::string& mode, const std::string& extra)
{
    const fs::path model = dir / "model.tts";
    const fs::path out = dir / "out.txt";
    std::ofstream(model) << c.tts;
    std::ostringstream cmd;
    cmd << KESTREL_BINARY << " --mode " << mode << " --target '" << c.target_text << "' --i-shared " << c.i_shared
        << " --i-local " << c.i_local << (c.single ? " --i-single" : "") << " --check " << extra << " " << model
        << " > "
        << out << " 2>&1";
    run_result_t r;
    const int raw = std::system(cmd.str().c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.output = read_file(out);
    const bool says_safe = r.output.find("VERIFICATION SUCCESSFUL") != std::string::npos;
    const bool says_unsafe = r.output.find("VERIFICATION FAILED") != std::string::npos;
    if (r.status == 0 && says_safe && !says_unsafe)
        r.verdict = verdict_t::safe;
    else if (r.status == 10 && says_unsafe && !says_safe)
        r.verdict = verdict_t::unsafe;
    return r;
}

struct mode_case_t {
    const char* mode;
    const char* extra; // further options: a width bound that keeps a diverging forward search finite, a bound k
    bool must_decide;  // whether every run must end in a verdict
    std::uint32_t systems = 300;
};

class ProgramAgreesWithOracle : public testing::TestWithParam<mode_case_t>
{
};

TEST_P(ProgramAgreesWithOracle, OnGeneratedSystems)
{
    const mode_case_t mc = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("kestrel_diff_" + std::string(mc.mode) + "_" +
                                                      std::to_string(::getpid()));
    fs::create_directories(dir);
    const sweep::scale_t scale = sweep::scale();
    unsigned decided = 0, undecided = 0;
    for (std::uint32_t seed = 1; seed <= mc.systems; ++seed) {
        if (!scale.takes(seed - 1))
            continue;
        const oracle::Case c = oracle::generate_case(seed);
        const bool expected = oracle::backward_coverable(c.system, c.target, c.i_shared, c.i_local, c.single).coverable;
        const run_result_t r = run_kestrel(dir, c, mc.mode, mc.extra);
        if (r.verdict == verdict_t::none) {
            ++undecided;
            EXPECT_FALSE(mc.must_decide) << "seed " << seed << " mode " << mc.mode << " status " << r.status << "\n"
                                         << c.tts << "target " << c.target_text << "\n"
                                         << r.output;
            EXPECT_EQ(r.status, 0) << "seed " << seed << "\n" << r.output;
            continue;
        }
        ++decided;
        // What the engines leave behind must serve as evidence as it is: a
        // forward path along which a run exists, reached states closed
        // under successors, backward states that lead to no initial state
        // and, with what the relaxation rules out, make a certificate.
        for (const char* unusable : {"no run follows the forward search's path",
                                     "the forward search's reached states are not closed",
                                     "the backward search's minimal states lead to an initial state",
                                     "the backward search's expanded states are no certificate"})
            EXPECT_EQ(r.output.find(unusable), std::string::npos)
                << "seed " << seed << " mode " << mc.mode << "\n"
                << c.tts << "target " << c.target_text << "\n"
                << r.output;
        EXPECT_NE(r.output.find("\nevidence checked\n"), std::string::npos)
            << "seed " << seed << " mode " << mc.mode << ": verdict without checked evidence\n"
            << r.output;
        EXPECT_EQ(r.verdict == verdict_t::unsafe, expected)
            << "seed " << seed << " mode " << mc.mode << (c.single ? " single" : " parameterized") << " i_shared "
            << c.i_shared << " i_local " << c.i_local << "\n"
            << c.tts << "target " << c.target_text << "\n"
            << r.output;
    }
    std::printf("mode %s, scale %s: %u decided, %u without verdict\n", mc.mode, scale.text().c_str(), decided,
                undecided);
    fs::remove_all(dir);
}

// The forward search alone may diverge on broadcasts: a width bound makes it
// end, and a run it cut short has no verdict. Every other mode must decide.
INSTANTIATE_TEST_SUITE_P(Modes, ProgramAgreesWithOracle,
                         testing::Values(mode_case_t{"C", "", true}, mode_case_t{"B", "", true},
                                         mode_case_t{"F", "--max_fw_width 12", false},
                                         mode_case_t{"FB", "--max_fw_width 12", true},
                                         mode_case_t{"FC", "", true}, mode_case_t{"C", "-k 0", true},
                                         mode_case_t{"B", "-k 1", true}),
                         [](const testing::TestParamInfo<mode_case_t>& test) {
                             const std::string extra = test.param.extra;
                             const std::string k = extra.rfind("-k ", 0) == 0 ? "_k" + extra.substr(3) : "";
                             return std::string(test.param.mode) + k;
                         });

// The backward search in every other order, weight and deferral (the
// default S, W, no deferral runs above), each on a slice of the systems.
INSTANTIATE_TEST_SUITE_P(
    BackwardSettings, ProgramAgreesWithOracle,
    testing::Values(mode_case_t{"B", "--bw-order S --bw-weight W --defer", true, 100},
                    mode_case_t{"B", "--bw-order S --bw-weight D", true, 100},
                    mode_case_t{"B", "--bw-order S --bw-weight D --defer", true, 100},
                    mode_case_t{"B", "--bw-order L --bw-weight W", true, 100},
                    mode_case_t{"B", "--bw-order L --bw-weight W --defer", true, 100},
                    mode_case_t{"B", "--bw-order L --bw-weight D", true, 100},
                    mode_case_t{"B", "--bw-order L --bw-weight D --defer", true, 100},
                    mode_case_t{"B", "--bw-order R --bw-weight W", true, 100},
                    mode_case_t{"B", "--bw-order R --bw-weight W --defer", true, 100},
                    mode_case_t{"B", "--bw-order R --bw-weight D", true, 100},
                    mode_case_t{"B", "--bw-order R --bw-weight D --defer", true, 100},
                    mode_case_t{"C", "--bw-order L --bw-weight D --defer", true, 100}),
    [](const testing::TestParamInfo<mode_case_t>& test) {
        std::string name = test.param.mode;
        for (char c : std::string(test.param.extra))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

// The concurrent searches in lockstep, with an exchange after every
// iteration of both, after the default amounts of work, and at uneven
// amounts with deferral.
INSTANTIATE_TEST_SUITE_P(
    Lockstep, ProgramAgreesWithOracle,
    testing::Values(mode_case_t{"C", "--deterministic", true}, mode_case_t{"C", "--deterministic --epoch 1:1", true},
                    mode_case_t{"FC", "--deterministic --epoch 5:3 --defer", true}),
    [](const testing::TestParamInfo<mode_case_t>& test) {
        std::string name = test.param.mode;
        for (char c : std::string(test.param.extra))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

} // namespace
