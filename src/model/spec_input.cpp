/*
 * Loads a Petri net, read from a file or handed over in memory, as the problem of a run, and
 * prints it or writes its translation. Both loaders translate the net, copy the translation into
 * the global `net` and the static members of BState and OState, and then hand net and translation
 * to `current`, where loaded_spec() finds them. Errors of reading, parsing and translating arrive
 * as spec_error and leave as std::logic_error with a message for the user. The summary and the
 * .tts writer work from the loaded_spec_t passed to them, not from the global `net`.
 */
#include "model/spec_input.h"

#include "core/types.h"
#include "model/message_text.h"
#include "model/net.h"
#include "model/stdin_input.h"
#include "run/coordination.h"
#include "run/output_files.h"
#include "spec/spec_parser.h"
#include "spec/spec_text.h"

#include <sstream>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

// Owns the net of the run: null until a loader finishes, and again after unload_spec().
std::unique_ptr<loaded_spec_t> current;

void check_options(const problem_options_t& o)
{
    if (!o.target.empty())
        throw std::logic_error("--target cannot be used with a .spec input: the target is the file's target section");
    if (o.initial_given)
        throw std::logic_error("--i-shared, --i-local and --i-single cannot be used with a .spec input: the initial "
                               "state is the file's init section");
}

// On standard error when standard output carries the translated system.
void warn_unmentioned(const loaded_spec_t& s, std::ostream& os)
{
    if (s.tts.unmentioned == 0)
        return;
    // One flag per place, set where init has an entry; the places still at 0 are named. With
    // places a, b, c and an init entry for b alone, the list reads "a c".
    std::vector<char> listed(s.net.places.size(), 0);
    for (const petri_init_t& e : s.net.init)
        listed[e.place] = 1;
    std::string names;
    for (std::size_t p = 0; p < listed.size(); ++p)
        if (!listed[p])
            names += (names.empty() ? "" : " ") + s.net.places[p];
    os << warning("places not in init start with any number of tokens (as \"x >= 0\"): " + names) << std::endl;
}

// The translation into the global net, as the .tts reader would fill it.
void store_translation(const loaded_spec_t& s)
{
    BState::S = s.tts.S;
    BState::L = s.tts.L;
    OState::S = BState::S;
    OState::L = BState::L;
    net.filename = s.path;
    net.has_spawns = false;
    net.spawn_local = s.tts.L;
    stop_poll_t poll(run_must_stop, 1u << 16);
    for (const spec_transition_t& t : s.tts.transitions) {
        poll.tick();
        // Stored in the translation's order, which is what keeps transition i of the translation
        // under id i in `net`; sorting or skipping here would break that match.
        net.store_transition(Thread_State{t.s1, t.l1}, Thread_State{t.s2, t.l2},
                             t.broadcast ? broadcast_transition : thread_transition);
    }
    net.index_transitions();
    // Built from the text form: a hit of 7 and a flag of 3 give "7|3".
    auto target = std::make_unique<BState>(std::to_string(s.tts.hit) + "|" + std::to_string(s.tts.flag), true);
    net.target = std::move(target);
    // Read through net.target because the local pointer is empty after the move.
    net.target_fw = OState(net.target->shared, net.target->local.begin(), net.target->local.end());
    net.check_target = true;
    // Shared state 0, with local state 0 in the unbounded set: any number of threads may start
    // there.
    net.init = OState(0);
    net.init_local = 0;
    net.init.unbounded.insert(0);
}

} // namespace

// A given format wins over the file name: with "tts", a file ending in .spec is still not taken as
// a net. An unknown format throws instead of falling back to the extension.
bool is_spec_input(const problem_options_t& options)
{
    if (options.format == "spec")
        return true;
    if (options.format == "tts")
        return false;
    if (!options.format.empty())
        throw std::logic_error("invalid format \"" + shown(options.format) + "\" (\"spec\" or \"tts\")");
    return has_spec_extension(options.input_file);
}

void load_spec_problem(const problem_options_t& options)
{
    // Comes first, so that conflicting options are reported before the input is read.
    check_options(options);
    auto s = std::make_unique<loaded_spec_t>();
    s->path = options.input_file;
    // A file that cannot be read, or is no text, says so itself.
    std::string text;
    try {
        text = read_spec_text(options.input_file, run_must_stop, shown_input_name(options.input_file));
    } catch (const spec_error& e) {
        throw std::logic_error(e.what());
    }
    if (options.announce)
        std::cout << "Input file " << shown_input_name(options.input_file) << " successfully opened" << std::endl;
    // Translation shares this block with parsing, so a net that parses but cannot be translated is
    // reported under the same prefix.
    try {
        s->net = parse_spec(text, run_must_stop);
        s->tts = translate_spec(s->net, run_must_stop);
    } catch (const spec_error& e) {
        throw std::logic_error(std::string("error while parsing input file: ") + e.what());
    }
    warn_unmentioned(*s, options.announce ? std::cout : std::cerr);
    store_translation(*s);
    // Moved last, since the calls above still read `*s`; an exception from any of them leaves
    // `current` as it was.
    current = std::move(s);
}

void load_net_problem(petri_net_t given, const std::string& name)
{
    auto s = std::make_unique<loaded_spec_t>();
    s->path = name;
    // Moved before translating, so that the translation is made from the very net that stays
    // loaded.
    s->net = std::move(given);
    try {
        s->tts = translate_spec(s->net, run_must_stop);
    } catch (const spec_error& e) {
        throw std::logic_error(std::string("cannot translate the net: ") + e.what());
    }
    store_translation(*s);
    current = std::move(s);
}

const loaded_spec_t* loaded_spec() { return current.get(); }

// Pointers obtained from loaded_spec() dangle after this, as they do after another load. The
// global `net` is not touched.
void unload_spec() { current.reset(); }

void print_spec_summary(std::ostream& os, const loaded_spec_t& s)
{
    if (!has_buffer(os))
        return;
    constexpr std::size_t shown = 20; // rules listed one per line; the rest are counted
    const petri_net_t& n = s.net;
    const std::string bar(33, '-');
    os << bar << std::endl << "Net of " << s.path << std::endl << bar << std::endl;
    os << "places (" << n.places.size() << "):";
    for (const std::string& p : n.places)
        os << ' ' << p;
    os << std::endl;
    os << "rules: " << n.transitions.size() << " (" << s.tts.rules_kept << " kept; dropped: " << s.tts.rules_noop
       << " no-op, " << s.tts.rules_repeated << " repeated)" << std::endl;
    // With 23 rules this prints 20 and the line below it says "... and 3 more"; with exactly 20
    // that line is left out.
    for (std::size_t i = 0; i < n.transitions.size() && i < shown; ++i)
        os << "  rule at line " << n.transitions[i].line << ": " << spec_rule_text(n, n.transitions[i]) << std::endl;
    if (n.transitions.size() > shown)
        os << "  ... and " << n.transitions.size() - shown << " more" << std::endl;
    os << "init: " << spec_init_text(n) << std::endl;
    for (const petri_cone_t& c : n.cones)
        os << "target cone at line " << c.line << ": " << spec_cone_text(n, c) << std::endl;
    os << bar << std::endl;
}

namespace {

// The translated system's text; run_stopped_t once the run must stop.
void write_tts_text(std::ostream& out, const loaded_spec_t& s)
{
    try {
        write_spec_tts(out, s.net, s.tts, run_must_stop);
    } catch (const work_stopped_t&) {
        throw run_stopped_t();
    }
}

// Why the translated system could not be written to `path`; "" once it is.
std::string write_tts_to(const std::string& path, const loaded_spec_t& s)
{
    if (path == "-") {
        write_tts_text(std::cout, s);
        std::cout << std::flush;
        // Tested after the flush, because a failure to write buffered text may show only then.
        return std::cout ? "" : "cannot write the translated system to standard output";
    }
    // The whole text is made in memory first, so a stop during the translation's output ends the
    // call before `path` is touched.
    std::ostringstream out;
    write_tts_text(out, s);
    try {
        write_file_atomically(path, out.str(), "translated system");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

void write_translated_tts(const std::string& path, const loaded_spec_t& s)
{
    // The failure is recorded before it is thrown; run_stopped_t passes through here without being
    // recorded as a write failure.
    if (const std::string failure = write_tts_to(path, s); !failure.empty()) {
        record_write_failure(failure);
        throw std::logic_error(failure);
    }
}
