/*
 * Supplies the Graphviz attribute strings and node names that graph text is built from, and writes
 * each finished text to its file. Every attempt is counted first, and a std::runtime_error from
 * the write becomes at most one note per process.
 */
#include "run/graph.h"

#include "run/output_files.h"

#include <atomic>
#include <stdexcept>

const std::string accel_edge_style = "style=dotted,arrowhead=tee,arrowsize=\"0.5\"";
const std::string DOT_local_edge_style = "style=solid,arrowsize=\".75\"";
const std::string DOT_non_local_edge_style = "style=solid,arrowhead=dot,arrowsize=\".75\"";
const std::string DOT_blocks_edge_style = "style=dashed,arrowhead=tee,arrowsize=\"1.25\"";
const std::string DOT_source_shape = "box";
const std::string DOT_non_source_shape = "diamond";
const std::string DOT_current_style = "rounded";
const std::string DOT_pending_fillcolor = "grey";
const std::string DOT_processed_fillcolor = "green";
const std::string DOT_nonblocked_style = "filled";
const std::string DOT_blocked_style = "filled,diagonals";
const std::string DOT_non_prune_fontcolor = "black";

// Escapes nothing, so the id must not contain a double quote itself.
std::string dot_quoted(const std::string& id) { return "\"" + id + "\""; }

namespace {

std::atomic<unsigned> files_due{0};

} // namespace

unsigned graph_files_due() { return files_due.load(); }

void write_graph_file(const std::string& name, const std::string& text)
{
    static std::atomic<bool> failed{false};
    ++files_due;
    try {
        write_file_atomically(name, text, "search graph");
    } catch (const std::runtime_error& e) {
        // exchange returns the old value, so when both searches fail at once exactly one reports.
        if (!failed.exchange(true))
            note_write_failure(e.what());
    }
}
