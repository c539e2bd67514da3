// The kestrel binary in every backward work-set order, weight and deferral:
// a system on which the large-first order used to run forever (depending on
// where its states happened to lie in memory, i.e. on the spelling of the
// input path and on trailing comments) must be decided in every setting,
// and a run must not depend on the path it was given or on being repeated:
// the whole statistics output, apart from times, is the same.
#include "oracle/generator.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct run_t {
    int status = -1;
    std::string output;
};

// Runs kestrel in `dir` on `path` (as written on the command line).
run_t run_in(const fs::path& dir, const std::string& path, const std::string& options)
{
    const fs::path out = dir / "out.txt";
    const std::string cmd = "cd '" + dir.string() + "' && timeout 60 " + KESTREL_BINARY + " " + options + " '" + path +
                            "' > '" + out.string() + "' 2>&1";
    const int raw = std::system(cmd.c_str());
    run_t r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    std::ostringstream os;
    os << in.rdbuf();
    r.output = os.str();
    return r;
}

struct dir_t {
    fs::path path;
    explicit dir_t(const std::string& name)
        : path(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid())))
    {
        fs::create_directories(path);
    }
    ~dir_t() { fs::remove_all(path); }
};

std::vector<std::string> backward_settings()
{
    std::vector<std::string> out;
    for (const char* order : {"S", "L", "R"})
        for (const char* weight : {"W", "D"})
            for (const char* defer : {"", " --defer"})
                out.push_back(std::string("--bw-order ") + order + " --bw-weight " + weight + defer);
    return out;
}

const char* const attached_system = "6 9\n"
                                    "3 3 -> 3 8\n"
                                    "5 8 -> 1 7\n"
                                    "3 5 -> 2 3\n"
                                    "2 7 -> 0 0\n"
                                    "1 8 -> 2 2\n"
                                    "2 3 -> 0 0\n"
                                    "2 0 -> 1 3\n"
                                    "1 0 -> 2 4\n"
                                    "0 2 -> 5 0\n"
                                    "0 4 -> 3 5\n";

TEST(BackwardOrders, TheLargeFirstSystemIsDecidedInEverySetting)
{
    const dir_t dir("kestrel_bw_orders");
    const std::vector<std::string> settings = backward_settings();
    const sweep::scale_t scale = sweep::scale();
    unsigned index = 0, runs = 0;
    for (unsigned length = 0; length <= 24; ++length) {
        std::ofstream(dir.path / "model.tts") << attached_system << "#" << std::string(length, 'x') << "\n";
        for (const std::string& path : {std::string("model.tts"), std::string("./model.tts"),
                                       (dir.path / "model.tts").string()})
            for (const std::string& s : settings) {
                if (!scale.takes(index++))
                    continue;
                const run_t r = run_in(dir.path, path, "-d B --target '5|0,3,5' --i-shared 1 --i-local 0 " + s);
                ++runs;
                EXPECT_EQ(r.status, 0) << path << " comment length " << length << " " << s << "\n" << r.output;
                EXPECT_NE(r.output.find("VERIFICATION SUCCESSFUL"), std::string::npos)
                    << path << " comment length " << length << " " << s << "\n"
                    << r.output;
            }
    }
    EXPECT_EQ(index, 25u * 3u * 12u);
    EXPECT_EQ(runs, scale.share(index));
}

// The statistics output without the lines that may differ between equal
// runs: times, memory use and the file name as given.
std::string comparable(const std::string& output)
{
    std::istringstream in(output);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.find("time") == std::string::npos && line.find("memory") == std::string::npos &&
            line.rfind("Statistics for ", 0) != 0 && line.rfind("Input file ", 0) != 0)
            kept += line + "\n";
    return kept;
}

TEST(BackwardOrders, RepeatedRunsFromAnyPathExploreTheSameWay)
{
    const dir_t dir("kestrel_repeat");
    const std::vector<std::string> settings = backward_settings();
    const sweep::scale_t scale = sweep::scale();
    unsigned compared = 0;
    for (std::uint32_t seed = 1; seed <= 36; ++seed) {
        if (!scale.takes(seed - 1))
            continue;
        const oracle::Case c = oracle::generate_case(seed);
        std::ofstream(dir.path / "model.tts") << c.tts;
        std::ostringstream problem;
        problem << "--stats --target '" << c.target_text << "' --i-shared " << c.i_shared << " --i-local "
                << c.i_local << (c.single ? " --i-single" : "");
        // Backward alone in one of the settings, and the forward search alone
        // in a random order (bounded, as it may diverge on broadcasts).
        const std::string options[] = {
            problem.str() + " -d B " + settings[seed % settings.size()] + " --seed " + std::to_string(seed),
            problem.str() + " -d F --max_fw_width 8 --fw-order R --seed " + std::to_string(seed)};
        for (const std::string& o : options) {
            const run_t first = run_in(dir.path, "model.tts", o);
            const std::string expected = comparable(first.output);
            ASSERT_NE(expected.find("random seed"), std::string::npos) << first.output;
            for (const std::string& path : {std::string("model.tts"), std::string("./model.tts"),
                                           (dir.path / "model.tts").string()}) {
                const run_t again = run_in(dir.path, path, o);
                EXPECT_EQ(again.status, first.status) << "seed " << seed << " " << path << " " << o;
                EXPECT_EQ(comparable(again.output), expected) << "seed " << seed << " " << path << " " << o;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, scale.share(36) * 2u * 3u);
}

} // namespace
