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
//   of rules checked on markings with the net's own rules, so every
//   coverable net is confirmed without the translation too.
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

class net_generator
{
public:
    explicit net_generator(std::uint32_t seed) : rng_(seed) {}

    std::string text()
    {
        const unsigned n = 2 + draw(3);
        std::ostringstream out;
        out << "vars";
        for (unsigned p = 0; p < n; ++p)
            out << " p" << p;
        out << "\nrules\n";
        for (unsigned r = 1 + draw(4); r > 0; --r)
            out << rule(n) << "\n";
        out << "init " << init(n) << "\ntarget\n";
        for (unsigned c = 1 + draw(2); c > 0; --c)
            out << cone(n) << "\n";
        return out.str();
    }

private:
    unsigned draw(unsigned bound) { return static_cast<unsigned>(rng_() % bound); }
    static std::string name(unsigned p) { return "p" + std::to_string(p); }

    // Where each place's tokens go: itself, or a place later in a random
    // order (so transfers never form a cycle). Statements take every form
    // the reader accepts: the updated place named on the right or not,
    // constants on any place (an origin's included), "x' = 0" alone (no
    // change) or beside a transfer into x or out of x (agreeing
    // statements), origins emptied explicitly or not, and the guard "true".
    std::string rule(unsigned n)
    {
        std::vector<unsigned> order(n);
        for (unsigned p = 0; p < n; ++p)
            order[p] = p;
        for (unsigned i = n; i > 1; --i)
            std::swap(order[i - 1], order[draw(i)]);
        const unsigned self = n;
        std::vector<unsigned> dest(n, self);
        for (unsigned i = 0; i + 1 < n; ++i)
            if (draw(8) < 3)
                dest[order[i]] = order[i + 1 + draw(n - i - 1)];
        std::string guards, updates;
        for (unsigned p = 0; p < n; ++p)
            if (draw(2) == 0)
                guards += (guards.empty() ? "" : ", ") + name(p) + " >= " + std::to_string(draw(3));
        if (draw(6) == 0)
            guards = guards.empty() ? "true" : "true, " + guards;
        const auto add = [&updates](const std::string& u) { updates += (updates.empty() ? " " : ", ") + u; };
        for (unsigned x = 0; x < n; ++x) {
            std::string origins;
            for (unsigned y = 0; y < n; ++y)
                if (dest[y] == x)
                    origins += (origins.empty() ? "" : " + ") + name(y);
            const int c = static_cast<int>(draw(5)) - 2;
            const std::string constant = c == 0 ? "" : (c < 0 ? " - " : " + ") + std::to_string(std::abs(c));
            if (!origins.empty())
                add(name(x) + "' = " + (draw(2) == 0 ? name(x) + " + " : "") + origins + constant);
            else if (c != 0)
                add(name(x) + "' = " + name(x) + constant);
            // "x' = 0" changes nothing; beside a statement it must agree with it.
            if (c == 0 && draw(dest[x] == self ? 6 : 2) == 0)
                add(name(x) + "' = 0");
        }
        return guards + " ->" + updates + ";";
    }

    std::string init(unsigned n)
    {
        std::string out;
        for (unsigned p = 0; p < n; ++p) {
            const unsigned k = draw(6);
            if (k == 5)
                continue; // unmentioned
            out += (out.empty() ? "" : ", ") + name(p) + (k == 0 ? " >= " : " = ") + std::to_string(draw(3));
        }
        return out;
    }

    std::string cone(unsigned n)
    {
        std::string out;
        for (unsigned p = 0; p < n; ++p)
            if (out.empty() || draw(2) == 0)
                out += (out.empty() ? "" : ", ") + name((p + draw(n)) % n) + " >= " + std::to_string(1 + draw(3));
        return out;
    }

    std::mt19937 rng_;
};

bool translation_coverable(const spec_net_t& net)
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
        spec_net_t net;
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
            // The backward search's states serve as a certificate as they are.
            EXPECT_EQ(output.find("expanded states are no certificate"), std::string::npos)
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
