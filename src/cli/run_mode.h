// The exploration modes and what each runs: the stages, in order, that the
// driver carries out (a search alone in the main thread, or both searches
// concurrently on two engine threads). The mode table is the one place that
// says which searches a mode runs; every mode has at least one stage. "FC"
// runs like "C" but allows exploration traces.
#pragma once

#include <string>
#include <vector>

enum class run_mode_t { concurrent, forward, backward, forward_then_backward, concurrent_with_traces };

enum class stage_t { forward, backward, concurrent };

// The mode a command-line text names ("C", "F", "B", "FB" or "FC");
// throws std::logic_error("Invalid mode") for any other text.
run_mode_t run_mode_value(const std::string& text);

// The command-line text of a mode.
const char* run_mode_text(run_mode_t mode);

// The stages of a mode, in the order they run.
const std::vector<stage_t>& run_mode_stages(run_mode_t mode);

// Whether a mode runs the forward (backward) search in some stage.
bool runs_forward(run_mode_t mode);
bool runs_backward(run_mode_t mode);
