#include "model/setup.h"

#include "model/message_text.h"
#include "model/net.h"
#include "model/spec_input.h"
#include "model/stdin_input.h"
#include "run/coordination.h"
#include "spec/file_text.h"

#include <sstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const char* const state_text_form = "a state text is a shared state, \"|\" and local states separated by commas, "
                                    "e.g. 1|0,1,1";

// Why `text` is no state number (what, e.g. "shared state", names it);
// empty when it is one.
std::string number_problem(const std::string& text, const char* what)
{
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0123456789", 1) == std::string::npos)
        return std::string(what) + " " + shown(text) + " is negative";
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::string(what) + " \"" + shown(text) + "\" is not a number";
    if (text.size() > 10 || std::stoull(text) > 0xFFFFFFFFull)
        return std::string(what) + " " + shown(text) + " is too large";
    return "";
}

// Splits at `sep`, dropping empty pieces, as the state-text parser does.
std::vector<std::string> pieces(const std::string& text, char sep)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// What is wrong with the separators of `text` ("|" and ","); empty when
// they stand where a state text has them: one "|" after the shared state,
// one "," between two local states.
std::string separator_problem(const std::string& text)
{
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos)
        return "";
    if (text.find('|', bar + 1) != std::string::npos)
        return "it has more than one \"|\"";
    if (text.find(',') < bar)
        return "a \",\" stands before the \"|\"";
    const std::string locals = text.substr(bar + 1);
    if (locals.empty())
        return "";
    if (locals.front() == ',' || locals.back() == ',')
        return "a \",\" stands at an end of the local states";
    if (locals.find(",,") != std::string::npos)
        return "two \",\" stand together (an empty local state)";
    return "";
}

// What keeps `text` from being a state text (called for a text the state
// parser rejected).
std::string state_text_problem(const std::string& text)
{
    const std::vector<std::string> parts = pieces(text, '|');
    if (parts.empty())
        return "it names no state";
    if (std::string problem = number_problem(parts[0], "shared state"); !problem.empty())
        return problem;
    if (std::string problem = separator_problem(text); !problem.empty())
        return problem;
    if (parts.size() < 2)
        return "no local states after the shared state";
    for (const std::string& l : pieces(parts[1], ','))
        if (std::string problem = number_problem(l, "local state"); !problem.empty())
            return problem;
    return "it does not parse as one";
}

// A state from a state text; null when the text is none. A minus sign
// makes no state (the state parser would wrap "-1" around to 4294967295),
// and neither do stray separators, which the state parser would skip.
std::unique_ptr<BState> state_of(const std::string& text)
{
    if (text.find('-') != std::string::npos || !separator_problem(text).empty())
        return nullptr;
    try {
        return std::make_unique<BState>(text, true);
    } catch (...) {
        return nullptr;
    }
}

// What a run without a target is told: how to give one, and the target the
// file's own comments name (an "# expect: ... --target T" line, as the
// examples have), if any.
std::string missing_target_message(const std::string& input_file)
{
    std::string message = "no target specified: give the state to cover with --target, e.g. --target '1|0,2' "
                          "(shared state 1 with at least one thread in local 0 and one in local 2)";
    std::string text;
    if (!read_text_file(input_file, text, run_must_stop).empty())
        return message;
    std::istringstream in(text.substr(0, 1 << 16));
    for (std::string line; std::getline(in, line) && (line.empty() || line[0] == '#');) {
        const std::size_t at = line.find("--target ");
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + 9));
        std::string target;
        words >> target;
        if (target.size() > 2 && target.front() == '\'' && target.back() == '\'')
            target = target.substr(1, target.size() - 2); // quoted for a shell
        if (!target.empty())
            return message + "; the file's comments name the target " + shown(target) + ": --target '" +
                   shown(target) + "'";
    }
    return message;
}

// The target state: the option text itself when it parses as a state text,
// else the first word of the file it names.
std::unique_ptr<BState> parse_target(const std::string& text)
{
    if (std::unique_ptr<BState> target = state_of(text))
        return target;
    std::string content;
    if (const std::string reason = read_text_file(text, content, run_must_stop); !reason.empty())
        throw std::logic_error("cannot read from target input file " + shown(text) + " (" + reason +
                               "; not a state text either: " + state_text_problem(text) + "; " + state_text_form +
                               ")");
    std::istringstream in(content);
    std::string word;
    in >> word;
    std::unique_ptr<BState> target = state_of(word);
    // A file without a word gives no state at all; that is no target either.
    if (!target || target->type != BState::def)
        throw std::logic_error("invalid target file (only one target in the first line supported): " + shown(text) +
                               (word.empty() ? " holds no word"
                                             : " begins with \"" + shown(word) + "\": " + state_text_problem(word)) +
                               "; " + state_text_form);
    return target;
}

// Why the target lies outside the net; empty when it lies inside.
std::string target_range_problem(const BState& target)
{
    if (target.type != BState::def)
        return "it names no state";
    if (target.shared >= BState::S)
        return "shared state " + std::to_string(target.shared) + " out of range (the net has " +
               std::to_string(BState::S) + " shared states)";
    for (const local_count_t& e : target.local)
        if (e.local >= BState::L)
            return "local state " + std::to_string(e.local) + " out of range (the net has " +
                   std::to_string(BState::L) + " local states)";
    return "";
}

} // namespace

namespace {

// Loads the .spec net; a message about its text names the file, as the
// .tts reader's do ("error while parsing input file PATH: line N: ...").
void load_spec_naming_file(const problem_options_t& options)
{
    const std::string unnamed = "error while parsing input file: ";
    try {
        load_spec_problem(options);
    } catch (const std::logic_error& e) {
        const std::string message = e.what();
        if (message.rfind(unnamed, 0) != 0)
            throw;
        throw std::logic_error("error while parsing input file " + shown_input_name(options.input_file) + ": " +
                               message.substr(unnamed.size()));
    }
}

void load_input(const problem_options_t& options)
{
    if (options.input_file.empty())
        throw std::logic_error("No input file specified");
    unload_spec();
    problem_options_t read_options = options;
    if (read_options.input_file == "-")
        read_options.input_file = standard_input_path();
    if (is_spec_input(options)) {
        load_spec_naming_file(read_options);
        return;
    }
    net.read_net_from_file(read_options.input_file);
    if (BState::S == 0 || BState::L == 0)
        throw std::logic_error("Input file " + shown_input_name(read_options.input_file) + " has invalid dimensions" +
                               (net.header_note.empty() ? "" : ": " + net.header_note));
    if (options.target.empty())
        throw std::logic_error(missing_target_message(read_options.input_file));

    std::unique_ptr<BState> target = parse_target(options.target);
    // A text of bar characters only parses to a state of no kind: no target.
    // The consistency check lets the all-bits-set shared index through (the
    // "no shared state" mark, also what "-1" converts to), but the engines
    // index per-shared-state tables with the target: it must name a state.
    if (const std::string problem = target_range_problem(*target); !problem.empty())
        throw std::logic_error("invalid target " + shown(options.target) + ": " + problem);
    if (!target->consistent(BState::basic))
        throw std::logic_error("invalid target " + shown(options.target));
    net.target = std::move(target);
    net.target_fw = OState(net.target->shared, net.target->local.begin(), net.target->local.end());
    net.check_target = true;

    // The engines index per-state tables with the initial state; the spawn
    // pool is not a local state of the model.
    const std::size_t locals = net.has_spawns ? net.spawn_local : BState::L;
    if (options.i_shared >= BState::S)
        throw std::logic_error("initial shared state " + std::to_string(options.i_shared) +
                               " out of range (the net has " + std::to_string(BState::S) + " shared states)");
    if (options.i_local >= locals)
        throw std::logic_error("initial local state " + std::to_string(options.i_local) +
                               " out of range (the net has " + std::to_string(locals) + " local states)");
    net.init = OState(options.i_shared);
    net.init_local = options.i_local;
    if (options.i_single)
        net.init.bounded.add(options.i_local);
    else
        net.init.unbounded.insert(options.i_local);
    if (net.has_spawns)
        net.init.unbounded.insert(net.spawn_local);
}

} // namespace

void load_problem(const problem_options_t& options)
{
    try {
        load_input(options);
    } catch (const work_stopped_t&) {
        throw run_stopped_t(); // the readers' stop, as the set-up reports it
    }
}
