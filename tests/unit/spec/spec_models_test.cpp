// The .spec reader and its translation on the published benchmark nets: each
// .spec file beside a converted .tts must translate to that very system (the
// same encoding: the same shared states, locals and transitions, compared as
// sets since only the order of the lines may differ).
#include "check/tts_system.h"
#include "spec/spec_parser.h"
#include "spec/spec_translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> spec_files()
{
    std::vector<fs::path> files;
    const fs::path root = fs::path(KESTREL_MODELS_DIR) / "mist";
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().extension() == ".spec")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

typedef std::tuple<unsigned, unsigned, unsigned, unsigned, bool> edge_t;

std::vector<edge_t> sorted_edges(const tts_system_t& sys)
{
    std::vector<edge_t> v;
    for (const tts_transition_t& t : sys.transitions)
        v.emplace_back(t.s1, t.l1, t.s2, t.l2, t.kind == move_kind_t::broadcast);
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<edge_t> sorted_edges(const spec_tts_t& tts)
{
    std::vector<edge_t> v;
    for (const spec_transition_t& t : tts.transitions)
        v.emplace_back(t.s1, t.l1, t.s2, t.l2, t.broadcast);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(SpecModels, EveryBenchmarkNetTranslatesToItsConvertedSystem)
{
    const std::vector<fs::path> files = spec_files();
    if (files.empty())
        GTEST_SKIP() << "no benchmark nets under " << KESTREL_MODELS_DIR;
    unsigned compared = 0;
    for (const fs::path& spec : files) {
        SCOPED_TRACE(spec.string());
        petri_net_t net;
        spec_tts_t tts;
        ASSERT_NO_THROW(net = read_spec_file(spec.string()));
        ASSERT_NO_THROW(tts = translate_spec(net));
        fs::path converted = spec;
        converted.replace_extension(".tts");
        const tts_system_t expected = read_tts_file(converted.string());
        EXPECT_EQ(tts.S, expected.S);
        EXPECT_EQ(tts.L, expected.L);
        EXPECT_TRUE(sorted_edges(tts) == sorted_edges(expected));
        // What we write reads back as the same system.
        std::ostringstream text;
        write_spec_tts(text, net, tts);
        const tts_system_t written = parse_tts_text(text.str());
        EXPECT_TRUE(sorted_edges(written) == sorted_edges(tts));
        ASSERT_FALSE(written.transitions.empty());
        EXPECT_EQ(written.transitions.front().line, spec_tts_line(0));
        ++compared;
    }
    EXPECT_GT(compared, 0u);
}

} // namespace
