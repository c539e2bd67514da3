/*
 * Records a search order line by line and reads it back as states. Writing goes through one staged
 * file at file scope: write_trace_header opens it, append_trace_line adds to it and close_trace
 * commits it, so the header call has to come first. Reading shares none of that: read_trace takes
 * the whole text, checks the header against the net's dimensions and parses each line once strip
 * has cut it down.
 */
#include "backward/trace.h"

#include "model/input_text.h"
#include "run/coordination.h"
#include "run/output_files.h"

#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>

namespace {

std::string trace_file_path; // the trace being written; empty: none
staged_file_t trace_file;

} // namespace

std::string trace_path(const std::string& input_path) { return input_path + ".trace"; }

void write_trace_header(const std::string& path, std::size_t S, std::size_t L, unsigned k)
{
    trace_file_path = path;
    if (!trace_file.open(path, "exploration trace")) {
        note_write_failure(trace_file.error());
        return;
    }
    trace_file.write(std::to_string(S) + " " + std::to_string(L) + " " + std::to_string(k) + "\n");
}

void append_trace_line(const std::string& path, const BState& s)
{
    // Lines for a path other than the one started are dropped, and so are lines that come while no
    // file is open.
    if (path != trace_file_path || !trace_file.is_open())
        return;
    std::ostringstream line;
    line << s << "\n";
    trace_file.write(line.str());
}

void close_trace()
{
    if (!trace_file.is_open())
        return;
    if (const std::string error = trace_file.commit(); !error.empty())
        note_write_failure(error);
}

namespace {

// Drops a "#" comment and the spaces and tabs around what is left.
std::string strip(const std::string& line)
{
    // Without a "#", find gives npos and substr keeps the whole line; "  a b # c" becomes "a b".
    std::string s = line.substr(0, line.find('#'));
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

} // namespace

std::vector<BState> read_trace(const std::string& path)
{
    std::istringstream in(read_input_text(path));
    std::cout << "trace input file " << path << " successfully opened" << std::endl;
    std::size_t S = 0, L = 0;
    unsigned k = 0;
    // A header that cannot be read as three numbers fits no problem.
    if (!(in >> S >> L >> k) || S != BState::S || L != BState::L)
        throw std::logic_error("trace " + path + " has invalid dimensions");
    std::vector<BState> trace;
    std::string line;
    // The first getline returns what is left of the header line after k.
    for (std::size_t n = 0; std::getline(in, line); ++n) {
        if (n % 4096 == 0 && run_must_stop())
            throw run_stopped_t();
        try {
            BState s(strip(line), false);
            if (s.type != BState::invalid)
                trace.push_back(std::move(s));
        } catch (const std::bad_alloc&) {
            // std::bad_alloc is a std::exception too; the handler below would turn it into a
            // complaint about the trace's text.
            throw;
        } catch (const std::exception& e) {
            throw std::logic_error("trace " + path + ": " + e.what());
        }
    }
    return trace;
}
