// The .tts reader: a table of good and bad files with the dimensions and
// transition counts they give or the exact error they raise, plus the
// duplicate warning, spawn compilation and the indexes a file fills.
#include "model/net.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds a path but creates nothing. The process id keeps test processes that run side by side
// apart, and the counter keeps calls within one process apart, so two files with the same stem
// never share a path.
std::string temp_path(const std::string& stem)
{
    static int counter = 0;
    return testing::TempDir() + "reader_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + stem;
}

// The caller owns the file and has to remove it; read_text does so itself, while tests that need
// the path call this directly.
std::string write_file(const std::string& content)
{
    const std::string path = temp_path("net.tts");
    // Binary mode writes the bytes as given, which the CRLF and NUL cases depend on. The stream is
    // a temporary, so it is flushed and closed at the end of this statement, before a reader opens
    // the path.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// What one read reports beside its effect on the global net, which the tests inspect directly.
struct read_outcome_t {
    std::string error; // empty when the file was read
    std::string out;   // standard output
};

// Resets the global net, reads the path into it and leaves it filled, so the caller checks net
// before the next read. Only std::logic_error becomes an error text; an exception of another kind
// passes through to the test.
read_outcome_t read_path(const std::string& path)
{
    net.reset();
    read_outcome_t r;
    testing::internal::CaptureStdout();
    try {
        net.read_net_from_file(path);
    } catch (const std::logic_error& e) {
        r.error = e.what();
    }
    // Runs after both outcomes, since googletest allows one stdout capture at a time and the next
    // read starts another.
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// Writes the text to a fresh file, reads it and removes it. The path differs on each call, so its
// occurrences in the error are replaced by FILE to let the tables hold fixed messages. The output
// in r.out keeps the real path.
read_outcome_t read_text(const std::string& content)
{
    const std::string path = write_file(content);
    read_outcome_t r = read_path(path);
    std::filesystem::remove(path);
    // The messages name the file; the table writes it FILE.
    for (std::size_t at = r.error.find(path); at != std::string::npos; at = r.error.find(path))
        r.error.replace(at, path.size(), "FILE");
    return r;
}

// Defined above reader_cases because the table is built from it during start-up, and objects of
// one source file are initialized in order of definition.
const std::string parse_error = "error while parsing input file FILE: ";
// The line is given in the form the message shows, with control characters already escaped: a tab
// is passed as a backslash and a t.
std::string cast_error(const std::string& line) { return parse_error + "cannot read the line \"" + line + "\""; }
// The location the messages end with: the line and, when one is to blame, the token.
std::string at(int line, const std::string& token = "")
{
    return " at line " + std::to_string(line) + (token.empty() ? "" : ", token \"" + token + "\"");
}

// One row of the table. The error is compared as a whole, so a change of wording in the reader has
// to be repeated here.
struct reader_case_t {
    const char* name;
    std::string content;
    std::string error;     // expected error text; empty: the file is read
    // Compared only when the read succeeds; rows with an error put 0 here.
    std::size_t S, L;      // dimensions after a successful read
    // Checked on error too. In "local out of range with spawns" the +> line has already stored its
    // two transitions when the next line fails, hence 2.
    std::size_t stored;    // transitions stored (before the failing line on error)
};

const std::vector<reader_case_t> reader_cases = {
    {"two kinds and a comment", "2 2\n0 0 -> 1 1 # comment\n1 1 ~> 0 0\n", "", 2, 2, 2},
    {"header over lines, rest of its line is a transition", "# c\n2\n#c\n 3 0 0 -> 1 2\n", "", 2, 3, 1},
    {"comment cuts a line anywhere", "2 2 # header\n0 0 -> 1#1\n", parse_error + "target local state missing" + at(2), 0, 0, 0},
    {"surrounding spaces and extra tokens", "2 2\n   0 0  ->   1 1   extra words\n\n   \n", "", 2, 2, 1},
    {"header only", "3 4\n", "", 3, 4, 0},
    {"largest header", "16777216 16777216\n", "", 16777216, 16777216, 0},
    {"single number gives no local states", "3\n", "", 3, 0, 0},
    {"empty file", "", "", 0, 0, 0},
    {"windows line endings", "2 2\r\n0 0 -> 1 1\r\n", cast_error("\\r") + at(1, "\\r") + " (the file has Windows line endings, CRLF; lines must end with a line feed alone)", 0, 0, 0},
    {"tab between tokens", "2 2\n0\t0 -> 1 1\n", cast_error("0\\t0 -> 1 1") + at(2, "0\\t0") + " (tokens are separated by spaces; a tab is not a separator)", 0, 0, 0},
    {"separator without spaces", "2 2\n0 0->1 1\n", cast_error("0 0->1 1") + at(2, "0->1") + " (not a number)", 0, 0, 0},
    {"negative state", "2 2\n0 -1 -> 1 1\n", cast_error("0 -1 -> 1 1") + at(2, "-1") + " (a state is not negative)", 0, 0,
     0},
    {"very long line after a transition", "2 2\n0 0 -> 1 1 " + std::string(1 << 21, '7') + "\n", "", 2, 2, 1},
    {"very long number, cut in the message", "2 2\n" + std::string(1 << 21, '7') + "\n",
     cast_error(std::string(40, '7') + "... (2097152 characters)") + at(2, std::string(40, '7') + "... (2097152 characters)") +
         " (a number above 4294967295)",
     0, 0, 0},
    {"number beyond 32 bits", "2 2\n0 0 -> 1 4294967296\n",
     cast_error("0 0 -> 1 4294967296") + at(2, "4294967296") + " (a number above 4294967295)", 0, 0, 0},
    {"unknown separator", "2 2\n0 1 => 1 1\n", parse_error + "invalid transition separator" + at(2, "=>"), 0, 0, 0},
    {"no target local", "2 2\n0 0 -> 1\n", parse_error + "target local state missing" + at(2), 0, 0, 0},
    {"no target shared", "2 2\n0 0 ->\n", parse_error + "target shared state missing" + at(2), 0, 0, 0},
    {"no separator", "2 2\n0 0\n", parse_error + "transition separator missing" + at(2), 0, 0, 0},
    {"no source local", "2 2\n0\n", parse_error + "source local state missing" + at(2), 0, 0, 0},
    {"local out of range", "2 5\n0 0 -> 1 5\n", parse_error + "invalid source or target thread state" + at(2, "5"), 0, 0, 0},
    {"local out of range with spawns", "2 5\n0 0 +> 1 1\n0 0 -> 1 5\n",
     parse_error + "invalid source or target thread state" + at(3, "5"), 0, 0, 2},
    {"shared out of range", "2 2\n1 1 -> 0 0\n2 0 -> 0 0\n", parse_error + "invalid source or target thread state" + at(3, "2"),
     0, 0, 1},
    {"shared count far beyond the supported", "4294967295 2\n",
     parse_error + "too many shared states (4294967295; at most 16777216 supported)" + at(1), 0, 0, 0},
    {"shared count beyond 64 bits", "99999999999999999999999 2\n",
     parse_error + "too many shared states (99999999999999999999999; at most 16777216 supported)" + at(1), 0, 0, 0},
    {"local count just beyond the supported", "2 16777217\n",
     parse_error + "too many local states (16777217; at most 16777216 supported)" + at(1), 0, 0, 0},
    {"spawn beyond the supported shared count", "16777216 2\n0 0 +> 1 1\n",
     parse_error + "too many shared states (16777217 with the states added for spawn transitions; at most "
                   "16777216 supported)" + at(2),
     0, 0, 0},
    {"spawn pool beyond the supported local count", "2 16777216\n0 0 -> 1 1\n0 0 +> 1 1\n",
     parse_error + "too many local states (16777217 with the spawn pool; at most 16777216 supported)" + at(3), 0, 0, 1},
    {"word as shared count", "two 2\n", parse_error + "invalid header: expected the number of shared states, found \"two\"" + at(1),
     0, 0, 0},
    {"negative local count", "2 -1\n", parse_error + "invalid header: expected the number of local states, found \"-1\"" + at(1),
     0, 0, 0},
    {"a .spec net read as a .tts file", "# a net\nvars a b\nrules\n",
     parse_error + "invalid header: expected the number of shared states, found \"vars\" (a .spec net? use --format spec "
                   "or the extension .spec)" + at(2),
     0, 0, 0},
};

} // namespace

// Runs each row through read_text and compares the global net before the next row resets it.
TEST(Reader, TableOfFiles)
{
    for (const reader_case_t& c : reader_cases) {
        SCOPED_TRACE(c.name);
        const read_outcome_t r = read_text(c.content);
        EXPECT_EQ(r.error, c.error);
        // Stands outside the success branch because a failed read keeps the transitions of the
        // lines before the bad one.
        EXPECT_EQ(net.transitions.size(), c.stored);
        if (c.error.empty()) {
            // The dimensions are static members of both state classes, and the reader has to set
            // the two pairs alike.
            EXPECT_EQ(BState::S, c.S);
            EXPECT_EQ(BState::L, c.L);
            EXPECT_EQ(OState::S, c.S);
            EXPECT_EQ(OState::L, c.L);
            // Holds for the whole table because the rows with +> all end in an error.
            EXPECT_FALSE(net.has_spawns);
        }
    }
    net.reset();
}

// What the reader found where the header should be, for the message on a
// file that gives no state space.
TEST(Reader, HeaderNotesNameWhatStandsInsteadOfTwoCounts)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "the file is empty"},
        {"# only a comment\n\n", "the file has no header, only comments and blank lines"},
        {"#\n3\n", "the header at line 2 has one number; the number of local states is missing"},
        {"0 2\n", "the header at line 1 gives 0 shared states"},
        {"2\n0\n", "the header at line 2 gives 0 local states"},
        {"2 2\n", ""},
    };
    for (const auto& [content, note] : cases) {
        SCOPED_TRACE(content);
        const read_outcome_t r = read_text(content);
        // A missing or zero count is no read error. The reader only leaves a note, and
        // load_problem turns it into the "invalid dimensions" message that the set-up tests
        // expect.
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(net.header_note, note);
    }
    net.reset();
}

// Uses read_path, not read_text, because the missing file and the directory have no content to
// write and the expected message contains the real path.
TEST(Reader, UnreadablePathsAndNoTextAreInputErrors)
{
    const std::string missing = temp_path("missing.tts");
    const std::string dir = temp_path("dir.tts");
    std::filesystem::create_directory(dir);
    // A NUL byte is no .tts text: the file is refused as it is read, with
    // the byte's place.
    const std::string nul = write_file(std::string("2 2\n0 0\0 -> 1 1\n", 16));
    const std::pair<std::string, std::string> cases[] = {
        {missing, "No such file or directory"},
        {dir, "Is a directory"},
        {nul, "a NUL byte at offset 7, line 2: no text"},
    };
    for (const auto& [path, reason] : cases) {
        const read_outcome_t r = read_path(path);
        EXPECT_EQ(r.error, "cannot read from input file " + path + " (" + reason + ")");
        // The "successfully opened" line must not appear for a refused path, not even for the NUL
        // file, which can be opened.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(net.transitions.size(), 0u);
    }
    std::filesystem::remove(dir);
    std::filesystem::remove(nul);
    net.reset();
}

TEST(Reader, AnnouncesTheOpenedFileAndKeepsItsPath)
{
    const std::string path = write_file("1 1\n");
    const read_outcome_t r = read_path(path);
    // Compared in full, so a valid file without duplicates prints this line and nothing else.
    EXPECT_EQ(r.out, "Input file " + path + " successfully opened\n");
    EXPECT_EQ(net.filename, path);
    std::filesystem::remove(path);
    net.reset();
}

TEST(Reader, DuplicatesWarnOncePerRepetitionAndKeepIdsDense)
{
    const read_outcome_t r = read_text("2 2\n0 0 -> 1 1\n0 0 -> 1 1\n0 0 ~> 1 1\n0 0  ->  1 1\n1 1 -> 0 0\n");
    ASSERT_EQ(r.error, "");
    const std::string warning = "WARNING: multiple occurrences of transition (0 0)->(1 1)\n";
    // Cuts off everything up to the first line feed, which is the announcement of the opened file,
    // and leaves the two warnings.
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), warning + warning);
    std::vector<std::pair<int, trans_type>> ids;
    for (const Transition& t : net.transitions)
        ids.emplace_back(t.id, t.type);
    const std::vector<std::pair<int, trans_type>> expected = {
        {0, thread_transition}, {1, broadcast_transition}, {2, thread_transition}};
    EXPECT_EQ(ids, expected);
    net.reset();
}

// With 2 shared and 2 local states, the fresh shared state and the spawn pool both get number 2.
// The spawning thread moves from (0, 0) to (2, 0) and keeps its local state; then a pool thread
// moves from (2, 2) to (1, 1) and becomes the new thread.
TEST(Reader, SpawnBecomesTwoThreadTransitionsThroughAFreshSharedState)
{
    const read_outcome_t r = read_text("2 2\n0 0 +> 1 1\n");
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(BState::S, 3u);
    EXPECT_EQ(BState::L, 3u);
    EXPECT_EQ(OState::S, 3u);
    EXPECT_EQ(OState::L, 3u);
    EXPECT_TRUE(net.has_spawns);
    EXPECT_EQ(net.spawn_local, 2u);
    // Has to stop the test on failure, because front() and back() on an empty container are
    // undefined.
    ASSERT_EQ(net.transitions.size(), 2u);
    const Transition& first = net.transitions.front();
    const Transition& second = net.transitions.back();
    EXPECT_EQ(first.source, (Thread_State{0, 0}));
    EXPECT_EQ(first.target, (Thread_State{2, 0}));
    EXPECT_EQ(first.id, 0);
    EXPECT_EQ(second.source, (Thread_State{2, 2}));
    EXPECT_EQ(second.target, (Thread_State{1, 1}));
    EXPECT_EQ(second.id, 1);
    for (const Transition& t : net.transitions) {
        EXPECT_EQ(t.type, thread_transition);
        // Both halves change the shared state, 0 to 2 and 2 to 1.
        EXPECT_EQ(t.dir, non_horizontal);
    }
    net.reset();
}

// Ids follow the reading order: 0 for (0 2), 1 for (0 0) to (1 1), 2 for the broadcast, 3 for (0
// 1) and 4 for (0 0) to (1 0). The expected groups below are in sorted order instead.
TEST(Reader, FillsEveryIndexByKind)
{
    // Out of reading order on purpose: every index is sorted within a group.
    const read_outcome_t r = read_text("3 3\n0 2 -> 0 0\n0 0 -> 1 1\n1 1 ~> 0 0\n0 1 -> 0 0\n0 0 -> 1 0\n");
    ASSERT_EQ(r.error, "");
    ASSERT_TRUE(net.indexed());
    // Copies a group into a vector so that it can be compared with an expected list.
    auto moves = [](Net::succ_group_t g) { return std::vector<succ_t>(g.begin(), g.end()); };
    EXPECT_EQ(moves(net.thread_succ.of(0)),
              (std::vector<succ_t>{{0, {1, 0}}, {0, {1, 1}}, {1, {0, 0}}, {2, {0, 0}}}));
    // The one transition leaving shared state 1 is a broadcast, so it appears in
    // bcast_by_source_shared and not here.
    EXPECT_TRUE(net.thread_succ.of(1).empty());
    EXPECT_TRUE(net.thread_succ.of(2).empty());
    EXPECT_EQ(moves(net.bcast_by_source_shared.of(1)), (std::vector<succ_t>{{1, {0, 0}}}));
    EXPECT_TRUE(net.bcast_by_source_shared.of(0).empty());
    // By target shared state, ascending by source, with the reader's ids.
    std::vector<std::pair<Thread_State, std::int32_t>> into0, into1;
    for (const Transition& t : net.trans_by_target_shared.of(0))
        into0.push_back({t.source, t.id});
    for (const Transition& t : net.trans_by_target_shared.of(1))
        into1.push_back({t.source, t.id});
    EXPECT_EQ(into0, (std::vector<std::pair<Thread_State, std::int32_t>>{{{0, 1}, 3}, {{0, 2}, 0}, {{1, 1}, 2}}));
    // Both have source (0, 0), so the target decides: id 4 to (1, 0) comes before id 1 to (1, 1).
    EXPECT_EQ(into1, (std::vector<std::pair<Thread_State, std::int32_t>>{{{0, 0}, 4}, {{0, 0}, 1}}));
    EXPECT_TRUE(net.trans_by_target_shared.of(2).empty());
    // Entries of this index carry no direction, unlike those in net.transitions, which the spawn
    // test finds marked non_horizontal.
    for (const unsigned shared : net.trans_by_target_shared.keys())
        for (const Transition& t : net.trans_by_target_shared.of(shared))
            EXPECT_EQ(t.dir, dir_unset);
    auto degree = [](unsigned g) {
        const shared_degree_t d = net.degree_of(g);
        return std::vector<unsigned>{d.horizontal, d.out, d.in};
    };
    // Ids 0 and 3 stay within shared state 0, ids 1 and 4 leave it, and id 2 enters it. The
    // broadcast counts like a thread transition.
    EXPECT_EQ(degree(0), (std::vector<unsigned>{2, 2, 1}));
    EXPECT_EQ(degree(1), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(degree(2), (std::vector<unsigned>{0, 0, 0}));
    net.reset();
}
