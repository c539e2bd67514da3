// Differential test of .spec input on generated nets (guards and "true",
// increments, decrements, transfers and chained transfers with or without
// the updated place named, constants on origins, "x' = 0" alone and beside
// an agreeing statement; exact, parametric and unmentioned initial values;
// one or two target cones):
// - the independent checker decides coverability on the translation;
// - a bounded search over markings with the net's own rules (the evidence
//   checker's semantics, which never sees the translation) must find the
//   target only when the checker says it is coverable, and does find it for
//   most coverable nets;
// - the kestrel binary, run on the .spec file in two modes with its evidence
//   checked, must give the checker's verdict; its counterexamples are runs
//   of rules and its certificates sets of markings, both checked with the
//   net's own rules, so every net is confirmed without the translation too.
#include "net_generator.h"
#include "net_markings.h"
#include "oracle/oracle.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"
#include "sweep_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool translation_coverable(const petri_net_t& net)
{
    const spec_tts_t tts = translate_spec(net);
    std::stringstream written;
    write_spec_tts(written, net, tts);
    const oracle::System sys = oracle::parse_tts(written);
    const oracle::State target = oracle::parse_target(std::to_string(tts.hit) + "|" + std::to_string(tts.flag), sys);
    return oracle::backward_coverable(sys, target, 0, 0, false).coverable;
}

// The verdict of the kestrel binary: 10 unsafe, 0 safe (with the line), else -1.
int run_kestrel(const fs::path& spec, const char* mode, std::string& output)
{
    const fs::path out = spec.parent_path() / "out.txt";
    const std::string cmd = std::string(KESTREL_BINARY) + " --check --mode " + mode + " " + spec.string() + " > " +
                            out.string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    std::ostringstream os;
    os << in.rdbuf();
    output = os.str();
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const bool checked = output.find("evidence checked") != std::string::npos;
    if (status == 10 && checked)
        return 10;
    if (status == 0 && checked && output.find("VERIFICATION SUCCESSFUL") != std::string::npos)
        return 0;
    return -1;
}

TEST(SpecOracle, GeneratedNetsAgreeWithTheCheckerOnTheirTranslation)
{
    const fs::path dir = fs::temp_directory_path() / ("kestrel_spec_diff_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const sweep::scale_t scale = sweep::scale();
    const std::uint32_t nets = 150;
    unsigned coverable = 0, confirmed = 0;
    for (std::uint32_t seed = 1; seed <= nets; ++seed) {
        if (!scale.takes(seed - 1))
            continue;
        const std::string text = net_generator(seed).text();
        SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + text);
        petri_net_t net;
        ASSERT_NO_THROW(net = parse_spec(text));
        const bool expected = translation_coverable(net);
        const bool found = net_markings::bounded_search_covers(net, 12);
        EXPECT_TRUE(expected || !found) << "the net's rules cover the target, the translation does not";
        coverable += expected ? 1 : 0;
        confirmed += expected && found ? 1 : 0;

        const fs::path spec = dir / "net.spec";
        std::ofstream(spec) << text;
        for (const char* mode : {"C", "B"}) {
            std::string output;
            EXPECT_EQ(run_kestrel(spec, mode, output), expected ? 10 : 0) << "mode " << mode << "\n" << output;
            // The backward search's states serve as a certificate as they are,
            // and a safe verdict is certified over the net's places.
            EXPECT_EQ(output.find("expanded states are no certificate"), std::string::npos)
                << "mode " << mode << "\n" << output;
            EXPECT_EQ(output.find("no certificate over the net's places"), std::string::npos)
                << "mode " << mode << "\n" << output;
        }
    }
    fs::remove_all(dir);
    RecordProperty("coverable", static_cast<int>(coverable));
    RecordProperty("confirmed", static_cast<int>(confirmed));
    if (std::getenv("SPEC_ORACLE_SHOW"))
        std::cout << confirmed << " of " << coverable << " coverable nets confirmed\n" << net_generator(11).text();
    // Both verdicts are common: between about 13% and 87% coverable.
    const std::uint64_t taken = scale.share(nets);
    std::cout << "[ spec ] " << taken << " of " << nets << " nets (scale " << scale.text() << "), " << coverable
              << " coverable, " << confirmed << " confirmed" << std::endl;
    EXPECT_GT(coverable * 150u, taken * 20u);
    EXPECT_LT(coverable * 150u, taken * 130u);
    EXPECT_GE(confirmed * 4, coverable * 3) << confirmed << " of " << coverable << " coverable nets confirmed";
}

} // namespace
