/*
 * Reads a file through read_text_file and turns its two ways of failing, work_stopped_t and a
 * non-empty reason, into run_stopped_t and std::logic_error.
 */
#include "model/input_text.h"

#include "model/stdin_input.h"
#include "run/coordination.h"
#include "spec/file_text.h"

#include <stdexcept>

std::string read_input_text(const std::string& path)
{
    std::string text;
    std::string reason;
    try {
        reason = read_text_file(path, text, run_must_stop);
    } catch (const work_stopped_t&) {
        throw run_stopped_t();
    }
    if (!reason.empty())
        throw std::logic_error(unreadable_file_message(shown_input_name(path), reason));
    return text;
}
