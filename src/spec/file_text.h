// A whole text file read into memory, in chunks: the one way the readers of
// .spec and .tts files, witnesses and targets (the engines' and the
// checker's) read their input, so that every input is refused alike when it
// is no text, and a limit or a signal ends a read that would never end.
//
// A reason for a file that cannot be read is the system's (a missing file,
// a folder, no read permission), or that the file holds a NUL byte (no .tts,
// .spec or witness text does: /dev/zero and /dev/urandom are refused with
// their first chunk), or that it is larger than an eighth of the machine's
// memory (an endless stream ends there when no limit ends it first; what is
// read from so large a text would not fit either).
#pragma once

#include "spec/stop_poll.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// The largest text read: an eighth of the machine's physical memory.
std::uint64_t max_text_bytes();

// Reads the open descriptor `fd` to its end in chunks, hands each chunk to
// `take` and returns "", or the reason why the input is no text it takes:
// the system's reason (strerror), "a NUL byte at offset N, line L: no text"
// or "larger than N MB, an eighth of this machine's memory" (`limit`
// bytes). Asks `stop` before every chunk, and every tenth of a second while
// it waits for input: throws work_stopped_t once it holds. Does not close
// `fd`.
std::string read_text_chunks(int fd, const std::function<void(std::string_view)>& take, const stop_fn_t& stop = {},
                             std::uint64_t limit = max_text_bytes());

// Reads the file at `path` into `text` (a regular file's room reserved at
// once, so that its text takes its size and no more); returns "" or the
// reason as above. std::bad_alloc when the text does not fit in memory.
std::string read_text_file(const std::string& path, std::string& text, const stop_fn_t& stop = {});

// "cannot read from input file PATH (REASON)".
std::string unreadable_file_message(const std::string& path, const std::string& reason);

// The message of a reader of the file at `path` as "PATH: MESSAGE" ("-" is
// shown as "standard input"); the message as it is when it names the file
// already (as "cannot read from input file PATH (...)" does).
std::string naming_file(const std::string& path, const std::string& message);

// What `read` returns; a std::runtime_error it throws (a reader's message
// about the text of the file at `path`) comes out as one naming the file.
template <class read_fn_t>
auto read_naming(const std::string& path, read_fn_t read) -> decltype(read())
{
    try {
        return read();
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(naming_file(path, e.what()));
    }
}
