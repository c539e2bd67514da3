// The temporaries of an output on disk: the ones a writer that no longer
// runs left are removed, by the removal itself and by every writer, and
// nothing else is (a live writer's, this process's, look-alike names,
// another file's, a folder or a link under a temporary's name); a staged
// file's temporary is listed for the signal handler.
#include "io/pending_files.h"
#include "io/staged_file.h"
#include "io/temporary_files.h"
#include "io/whole_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The pid of a child that has ended and been waited for: no process has it
// (checked; a pid taken again at once is passed over for the next one).
pid_t dead_pid()
{
    for (;;) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        EXPECT_GT(child, 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (::kill(child, 0) != 0 && errno == ESRCH)
            return child;
    }
}

// A child that runs until its pipe is closed: a live process that writes
// nothing, standing for a writer still at work (or a process that took
// over a dead writer's pid).
class live_process_t
{
public:
    live_process_t()
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[1]);
            char c;
            while (::read(fds[0], &c, 1) != 0) {
            }
            ::_exit(0);
        }
        ::close(fds[0]);
        write_end = fds[1];
    }
    ~live_process_t()
    {
        ::close(write_end);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;

private:
    int write_end = -1;
};

void put(const fs::path& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

class TemporaryFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrel-temporaries-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Beside dir/out.smt2: two temporaries of a dead writer (to go), and
    // everything that must stay. Returns the names that must stay.
    std::set<std::string> plant(pid_t dead, pid_t live)
    {
        const std::string d = std::to_string(dead);
        put(dir / ("out.smt2.tmp." + d + ".abc123"), "partial");
        put(dir / ("out.smt2.tmp.interrupted." + d), "partial");
        const std::set<std::string> kept = {
            "out.smt2",
            "out.smt2.tmp." + std::to_string(live) + ".abc123",
            "out.smt2.tmp." + std::to_string(::getpid()) + ".abc123",
            "out.smt2.tmp." + d + ".abc123.bak",
            "out.smt2.tmp." + d + ".abc12",
            "out.smt2.tmp.abc123",
            "out.smt2X.tmp." + d + ".abc123",
            "Xout.smt2.tmp." + d + ".abc123",
            "other.tmp." + d + ".abc123",
            "out.smt2.tmp." + d + ".dir123",
            "out.smt2.tmp." + d + ".lnk123",
            "precious",
        };
        for (const std::string& name : kept)
            if (name.find("dir123") == std::string::npos && name.find("lnk123") == std::string::npos)
                put(dir / name, "kept");
        fs::create_directory(dir / ("out.smt2.tmp." + d + ".dir123"));
        fs::remove(dir / ("out.smt2.tmp." + d + ".lnk123")); // planted again by a second call
        fs::create_symlink("precious", dir / ("out.smt2.tmp." + d + ".lnk123"));
        return kept;
    }

    fs::path dir;
};

TEST_F(TemporaryFiles, OnlyTheTemporariesOfDeadWritersAreRemoved)
{
    const live_process_t live;
    const std::set<std::string> kept = plant(dead_pid(), live.pid);
    EXPECT_EQ(remove_stale_temporaries((dir / "out.smt2").string()), 2);
    EXPECT_EQ(names_in(dir), kept);
    EXPECT_EQ(slurp(dir / "precious"), "kept");
    // A relative path names the same folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const pid_t dead = dead_pid();
    put(dir / ("out.smt2.tmp." + std::to_string(dead) + ".zzzzzz"), "partial");
    EXPECT_EQ(remove_stale_temporaries("out.smt2"), 1);
    fs::current_path(cwd);
    EXPECT_EQ(names_in(dir), kept);
}

// Both writers remove them before they write, and leave only the output.
TEST_F(TemporaryFiles, EveryWriterRemovesThemFirst)
{
    const live_process_t live;
    const pid_t dead = dead_pid();
    const std::set<std::string> kept = plant(dead, live.pid);
    write_whole_file((dir / "out.smt2").string(), "new text\n", "test output");
    EXPECT_EQ(names_in(dir), kept);
    EXPECT_EQ(slurp(dir / "out.smt2"), "new text\n");

    plant(dead, live.pid);
    staged_file_t staged;
    ASSERT_TRUE(staged.open((dir / "out.smt2").string(), "test output")) << staged.error();
    staged.write("staged text\n");
    EXPECT_EQ(names_in(dir).size(), kept.size() + 1); // its own temporary
    EXPECT_EQ(staged.commit(), "");
    EXPECT_EQ(names_in(dir), kept);
    EXPECT_EQ(slurp(dir / "out.smt2"), "staged text\n");
}

// Through a symbolic link the file replaced is the link's target, and so
// the temporaries removed are the target's, in its own folder.
TEST_F(TemporaryFiles, ThroughALinkTheTargetsTemporariesGo)
{
    fs::create_directory(dir / "real");
    put(dir / "real" / "file", "old\n");
    fs::create_symlink("real/file", dir / "link");
    const std::string dead = std::to_string(dead_pid());
    put(dir / "real" / ("file.tmp." + dead + ".abcdef"), "partial");
    write_whole_file((dir / "link").string(), "new\n");
    EXPECT_EQ(names_in(dir / "real"), std::set<std::string>{"file"});
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(slurp(dir / "real" / "file"), "new\n");
}

// While a staged file is written its temporary is listed: the handler's
// removal takes it away, and the old file under the final name stays whole.
TEST_F(TemporaryFiles, AStagedFilesTemporaryIsListedForTheHandler)
{
    put(dir / "trace", "old trace\n");
    staged_file_t staged;
    ASSERT_TRUE(staged.open((dir / "trace").string(), "exploration trace")) << staged.error();
    staged.write("half a trace");
    ASSERT_EQ(names_in(dir).size(), 2u);
    remove_pending_files();
    EXPECT_EQ(names_in(dir), std::set<std::string>{"trace"});
    EXPECT_EQ(slurp(dir / "trace"), "old trace\n");
    EXPECT_NE(staged.commit(), ""); // its temporary is gone: nothing to rename
    EXPECT_EQ(slurp(dir / "trace"), "old trace\n");
}

} // namespace
