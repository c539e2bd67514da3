// Reading a text input in chunks: a NUL byte is refused with its offset and
// line wherever it lies (in the first chunk or a later one), a text beyond
// the limit is refused, the stop is asked before every chunk and while the
// read waits for input that does not come, and what is read arrives whole
// and in order.
#include "spec/file_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string temp_file(const std::string& content)
{
    static int counter = 0;
    const std::string path =
        testing::TempDir() + "file_text_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

struct read_t {
    std::string reason;
    std::string text;
    unsigned asked = 0; // how often the stop was asked
};

// Reads `content` through a descriptor with read_text_chunks.
read_t read_chunks(const std::string& content, std::uint64_t limit, unsigned stop_at = 0)
{
    const std::string path = temp_file(content);
    const int fd = ::open(path.c_str(), O_RDONLY);
    read_t r;
    const stop_fn_t stop = [&r, stop_at] { return ++r.asked == stop_at; };
    try {
        r.reason = read_text_chunks(fd, [&r](std::string_view piece) { r.text.append(piece); }, stop, limit);
    } catch (const work_stopped_t&) {
        r.reason = "stopped";
    }
    ::close(fd);
    std::filesystem::remove(path);
    return r;
}

const std::uint64_t no_limit = std::uint64_t{1} << 40;

} // namespace

TEST(FileText, RefusesANulByteWithItsOffsetAndLine)
{
    const std::string lines(100000, '\n'); // longer than a chunk, so the byte lies in a later one
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {
        {std::string(1, '\0'), "a NUL byte at offset 0, line 1: no text"},
        {std::string("2 2\n0 0\0 -> 1 1\n", 16), "a NUL byte at offset 7, line 2: no text"},
        {lines + std::string("x\0", 2), "a NUL byte at offset 100001, line 100001: no text"},
        {"2 2\n0 0 -> 1 1\n", ""},
    };
    for (const auto& c : cases) {
        const read_t r = read_chunks(c.content, no_limit);
        EXPECT_EQ(r.reason, c.reason) << c.content.size();
        if (c.reason.empty()) {
            EXPECT_EQ(r.text, c.content);
        }
    }
}

TEST(FileText, RefusesATextBeyondTheLimit)
{
    const std::string content(200000, 'x');
    EXPECT_EQ(read_chunks(content, 199999).reason, "larger than 0 MB, an eighth of this machine's memory");
    const read_t within = read_chunks(content, 200000);
    EXPECT_EQ(within.reason, "");
    EXPECT_EQ(within.text, content);
}

TEST(FileText, AsksTheStopBeforeEveryChunkAndEndsWhenItHolds)
{
    const std::string content(300000, 'x'); // at least five chunks of 64 KiB
    const read_t all = read_chunks(content, no_limit);
    EXPECT_EQ(all.reason, "");
    EXPECT_GE(all.asked, 5u);
    const read_t stopped = read_chunks(content, no_limit, 2);
    EXPECT_EQ(stopped.reason, "stopped");
    EXPECT_EQ(stopped.asked, 2u);
    EXPECT_LT(stopped.text.size(), content.size());
}

TEST(FileText, AsksTheStopWhileItWaitsForInput)
{
    // A pipe whose writer stays but writes nothing: without the questions
    // while it waits, the read would never end.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "2 2\n", 4), 4);
    unsigned asked = 0;
    std::string text;
    EXPECT_THROW(read_text_chunks(
                     ends[0], [&text](std::string_view piece) { text.append(piece); },
                     [&asked] { return ++asked == 3; }),
                 work_stopped_t);
    EXPECT_EQ(asked, 3u);
    EXPECT_EQ(text, "2 2\n");
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(FileText, ReadsAFileWholeOrSaysWhyNot)
{
    const std::string path = temp_file("vars a\n");
    std::string text;
    EXPECT_EQ(read_text_file(path, text), "");
    EXPECT_EQ(text, "vars a\n");
    std::filesystem::remove(path);
    EXPECT_EQ(read_text_file(path, text), "No such file or directory");
    EXPECT_EQ(read_text_file(testing::TempDir(), text), "Is a directory");
    EXPECT_EQ(unreadable_file_message("m.tts", "Is a directory"), "cannot read from input file m.tts (Is a directory)");
}
