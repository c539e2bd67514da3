#include "cli/options.h"

#include "backward/relax_use.h"
#include "backward/trace.h"
#include "cli/interrupt_report.h"
#include "cli/json_report.h"
#include "cli/output_mode.h"
#include "cli/output_paths.h"
#include "cli/run_report.h"
#include "cli/signals.h"
#include "core/types.h"
#include "model/message_text.h"
#include "model/net.h"
#include "model/net_stats.h"
#include "model/spec_input.h"
#include "model/stdin_input.h"
#include "run/coordination.h"
#include "run/exit_status.h"
#include "run/limits.h"
#include "run/output_files.h"
#include "run/run_threads.h"
#include "run/settings.h"
#include "run/wall_limit.h"

#include <boost/program_options.hpp>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace po = boost::program_options;

namespace {

// Command-line texts that are checked and mapped to their typed settings
// before the run starts.
struct cli_values_t {
    bool help = false;
    bool version = false;
    std::string mode = "C";
    std::string graph_type = "none";
    std::string fw_order = "S";
    std::string fw_weight = "W";
    std::string bw_order = "S";
    std::string bw_weight = "W";
    std::string relax = "prune";
    std::string epoch = "64:1";
    int fw_sat_bound = 0; // read only when given
};

const char* const mode_help = "exploration mode: \n"
                              "- \"C\" (concurrent forward/backward), \n"
                              "- \"F\" (forward only), \n"
                              "- \"B\" (backward only), \n"
                              "- \"FB\" (forward, then backward), or \n"
                              "- \"FC\" (concurrent, with traces allowed)";

std::string order_help(const char* which)
{
    return std::string("order of the ") + which + " workset:\n"
           "- \"S\" (small first), \n"
           "- \"L\" (large first), or \n"
           "- \"R\" (random)";
}

std::string weight_help(const char* which)
{
    return std::string("weight for ") + which + " workset ordering:\n"
           "- \"D\" (depth), or \n"
           "- \"W\" (width)";
}

struct option_groups_t {
    po::options_description general{"", 80, 40};
    po::options_description problem{"Problem instance", 80, 40};
    po::options_description initial{"Initial state", 80, 40};
    po::options_description mode{"Exploration mode", 80, 40};
    po::options_description forward{"Forward exploration", 80, 40};
    po::options_description backward{"Backward exploration", 80, 40};
    po::options_description all{80, 40};
};

// Declares the options of the run as a whole: output, limits, the problem
// and its initial state. Each is bound to the setting it gives or to the text
// that `validate_settings` maps to it.
void declare_run_options(option_groups_t& g, cli_values_t& cli, run_settings_t& s)
{
    g.general.add_options()
        ("help,h", po::bool_switch(&cli.help), "produce help message and exit")
        ("version,v", po::bool_switch(&cli.version), "print version info and exit")
        ("stats", po::bool_switch(&s.stats), "print final statistics")
        ("time-limit,t", po::value<unsigned>(&s.time_limit)->default_value(0),
         "CPU time in seconds (\"0\" for no limit)")
        ("wall-limit", po::value<unsigned>(&s.wall_limit)->default_value(0),
         "wall-clock time in seconds (\"0\" for no limit); running out ends the run as the CPU limit does")
        ("mem-limit,m", po::value<unsigned>(&s.mem_limit)->default_value(0),
         "virtual memory limit in megabyte (\"0\" for no limit)")
        ("graph-type", po::value<std::string>(&cli.graph_type)->default_value("none"),
         "search graph files:\n- \"none\" (no files), \n- \"dot\" (Graphviz), or \n- \"tikz\" (TikZ)")
        ("progress", po::value<unsigned>(&s.progress_ms)->default_value(0),
         "print a progress table every MS milliseconds (0: off)")
        ("witness", po::value<std::string>(&s.witness_file),
         "write the evidence of the verdict to FILE (a counterexample run or a certificate; \"-\": standard output)")
        ("check", po::bool_switch(&s.check), "check the evidence of the verdict before printing it")
        ("json", po::value<std::string>(&s.json_file),
         "write the result of the run as one JSON object to FILE (\"-\": standard output)")
        ("quiet", po::bool_switch(&s.quiet),
         "print only the final line on standard output: the verdict or \"NO VERDICT: \" and the reason")
        ("seed", po::value<std::uint64_t>(&s.seed)->default_value(s.seed),
         "seed of the random workset orders (\"R\"); a run is the same for the same seed");
    g.problem.add_options()
        ("input-file", po::value<std::string>(&s.problem.input_file),
         "thread transition system (.tts file) or net (.spec file)")
        ("target,a", po::value<std::string>(&s.problem.target),
         "target state text (e.g. 1|0,1,1: shared state 1 with one thread in local 0 and two in local 1), or a "
         "file whose first word is one")
        ("format", po::value<std::string>(&s.problem.format),
         "input format: \"tts\" or \"spec\" (a Petri or transfer net; default: by the extension .spec)")
        ("mcc", po::value<std::string>(&s.mcc_examination),
         "answer the Model Checking Contest's examination (ReachabilityCardinality, ReachabilityFireability, "
         "UpperBounds, OneSafe or QuasiLiveness) on the instance folder given as the input file (default: .), "
         "printing its answer lines")
        ("print-tts", po::value<std::string>(&s.print_tts),
         "with a .spec input: write the translated thread transition system to FILE (\"-\": standard output) "
         "and stop");
    g.initial.add_options()
        ("i-shared,s", po::value<unsigned>(&s.problem.i_shared)->default_value(0), "initial shared state")
        ("i-local,l", po::value<unsigned>(&s.problem.i_local)->default_value(0), "initial local state")
        ("i-single,i", po::bool_switch(&s.problem.i_single), "do not parametrize the local initial state");
}

// Declares the options of the searches: mode, relaxation, forward and backward.
void declare_search_options(option_groups_t& g, cli_values_t& cli, run_settings_t& s)
{
    g.mode.add_options()
        ("mode,d", po::value<std::string>(&cli.mode)->default_value("C"), mode_help)
        ("relax", po::value<std::string>(&cli.relax)->default_value("prune"),
         "linear relaxation:\n- \"off\", \n- \"target\" (decide the target when it rules it out: before the searches, "
         "or in the concurrent modes beside the forward search), "
         "or \n- \"prune\" (also drop backward states it rules out)")
        ("deterministic", po::bool_switch(&s.deterministic),
         "concurrent modes: the searches exchange results only at fixed points of work, so that every run of "
         "the same input and options is the same")
        ("epoch", po::value<std::string>(&cli.epoch)->default_value(cli.epoch),
         "with --deterministic: forward and backward iterations between the first two exchanges, as FW:BW "
         "(each later epoch a sixteenth longer)");
    g.forward.add_options()
        ("fw-sat-bound", po::value<int>(&cli.fw_sat_bound), "forward projection bound/bound for the k-cover")
        ("acc-bound", po::value<unsigned>(&s.acc_bound)->default_value(500), "acceleration bound")
        ("fw-info", po::bool_switch(&s.fw_info), "print info during forward exploration")
        ("hash-info", po::bool_switch(&s.hash_info),
         "print info during forward exploration (slow, req. stats option)")
        ("fw-order", po::value<std::string>(&cli.fw_order)->default_value("S"), order_help("forward").c_str())
        ("fw-weight", po::value<std::string>(&cli.fw_weight)->default_value("W"), weight_help("forward").c_str())
        ("max_fw_width", po::value<unsigned>(&s.max_fw_width)->default_value(0),
         "maximum thread count considered during exploration")
        ("fw-threshold", po::value<unsigned>(&s.fw_threshold)->default_value(0),
         "stop oracle after that many seconds if it did not progress");
    g.backward.add_options()
        ("sat-bound,k", po::value<unsigned>(&s.k)->default_value(2), "backward saturation bound/bound for the k-cover")
        ("defer", po::bool_switch(&s.defer), "defer states with only non-global predecessors (optimistic exploration)")
        ("pre-info", po::bool_switch(&s.pre_info), "print info during predecessor computation")
        ("bw-info", po::bool_switch(&s.bw_info), "print info during backward exloration")
        ("bw-order", po::value<std::string>(&cli.bw_order)->default_value("S"), order_help("backward").c_str())
        ("bw-weight", po::value<std::string>(&cli.bw_weight)->default_value("W"), weight_help("backward").c_str())
        ("write-trace", po::bool_switch(&s.write_trace), "write exploration sequence to file (extension .trace)")
        ("read-trace", po::bool_switch(&s.read_trace), "read exploration sequence from file (extension .trace)");
}

// Declares every option once, in the groups the help text shows.
void declare_options(option_groups_t& g, cli_values_t& cli, run_settings_t& s)
{
    declare_run_options(g, cli, s);
    declare_search_options(g, cli, s);
    g.all.add(g.general).add(g.problem).add(g.initial).add(g.mode).add(g.forward).add(g.backward);
}

// The message for a value outside an option's list: the fixed words, the
// value given and the values there are.
std::logic_error invalid_value(const char* words, const std::string& text, const char* option, const char* values)
{
    return std::logic_error(std::string(words) + " \"" + shown(text) + "\" for --" + option + " (" + values + ")");
}

work_order_t order_value(const std::string& text, const char* option)
{
    if (text == "S")
        return order_small_first;
    if (text == "L")
        return order_large_first;
    if (text == "R")
        return order_random;
    throw invalid_value("invalid order argument", text, option, "S, L or R");
}

int weight_value(const std::string& text, const char* option)
{
    if (text == "D")
        return 1;
    if (text == "W")
        return 0;
    throw invalid_value("invalid weight argument", text, option, "D or W");
}

// "FW:BW", two counts of at least 1.
std::pair<unsigned, unsigned> epoch_value(const std::string& text)
{
    const std::size_t colon = text.find(':');
    auto count = [&text](std::size_t from, std::size_t to) {
        const std::string part = text.substr(from, to - from);
        unsigned long v = 0;
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos ||
            (v = std::stoul(part)) == 0)
            throw std::logic_error("invalid epoch \"" + text.substr(0, 40) +
                                   "\" for --epoch (FW:BW: forward iterations and backward units of work, each at least 1)");
        return static_cast<unsigned>(v);
    };
    if (colon == std::string::npos)
        count(0, 0);
    return {count(0, colon), count(colon + 1, text.size())};
}

graph_type_t graph_type_value(const std::string& text)
{
    if (text == "none")
        return none;
    if (text == "tikz")
        return tikz;
    if (text == "dot")
        return dot;
    throw invalid_value("invalid graph type", text, "graph-type", "none, dot or tikz");
}

// Refuses a negative number for an option that takes a count, bound, state
// or limit: the parser would take "-1" for 4294967295.
void refuse_negative_numbers(const po::parsed_options& parsed, const po::options_description& options)
{
    for (const po::option& o : parsed.options) {
        const po::option_description* d = options.find_nothrow(o.string_key, false);
        const po::value_semantic* semantic = d != nullptr ? d->semantic().get() : nullptr;
        if (dynamic_cast<const po::typed_value<unsigned>*>(semantic) == nullptr &&
            dynamic_cast<const po::typed_value<std::uint64_t>*>(semantic) == nullptr)
            continue;
        for (const std::string& v : o.value)
            if (v.find_first_not_of(" \t") != std::string::npos && v[v.find_first_not_of(" \t")] == '-')
                throw std::logic_error("the argument ('" + shown(v) + "') for option '--" + o.string_key +
                                       "' is invalid: it is negative (0 or more expected)");
    }
}

// Whether a command-line word reads as an option ("--name", "-x"), not as
// a value: "-" (standard input or output) and negative numbers do not.
bool looks_like_option(const std::string& word)
{
    return word.size() >= 2 && word[0] == '-' && (word[1] == '-' || std::isalpha(static_cast<unsigned char>(word[1])));
}

// The option a word names when it stands alone ("--json", "-a", an
// unambiguous abbreviation "--tar"); null for an attached value
// ("--json=FILE", "-t5") or an option that takes no value.
const po::option_description* option_awaiting_value(const std::string& word, const po::options_description& options)
{
    std::string name;
    if (word.rfind("--", 0) == 0 && word.size() > 2 && word.find('=') == std::string::npos)
        name = word.substr(2);
    else if (word.size() == 2 && word[0] == '-' && word[1] != '-')
        name = word.substr(1);
    if (name.empty())
        return nullptr;
    const po::option_description* d = nullptr;
    if (word[1] != '-') {
        for (const auto& o : options.options())
            if (o->canonical_display_name(po::command_line_style::allow_dash_for_short) == word)
                d = o.get();
    } else {
        try {
            d = options.find_nothrow(name, true);
        } catch (const po::error&) {
            return nullptr; // an ambiguous abbreviation: the parser says so
        }
    }
    return d != nullptr && d->semantic()->max_tokens() > 0 ? d : nullptr;
}

// Refuses an option whose value, given as the next word, is itself an
// option: `--json --target 1|2` would otherwise write a report into a file
// named "--target" and take "1|2" for the input file. A value that must
// look like one is given attached, as `--json=--target`.
void refuse_options_as_values(int argc, char** argv, const po::options_description& options)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--")
            return;
        const po::option_description* d = option_awaiting_value(word, options);
        if (d == nullptr)
            continue;
        const std::string value = argv[++i];
        if (looks_like_option(value))
            throw std::logic_error("the option '" + word + "' needs a value, but the word after it, '" + shown(value) +
                                   "', is an option (a value that starts with '-' is given as --" +
                                   d->long_name() + "=VALUE)");
    }
}

// Every check across options, in one place; maps the texts to their typed
// settings. Whether the forward bound was given is the parser's to say.
void validate_settings(const cli_values_t& cli, const po::variables_map& vm, run_settings_t& s)
{
    s.mode = run_mode_value(cli.mode);
    s.relax = relax_mode_value(cli.relax);
    if (s.hash_info && !s.stats)
        throw std::logic_error("hash info requires stats argument");
    s.fw_order = order_value(cli.fw_order, "fw-order");
    s.fw_weight = weight_value(cli.fw_weight, "fw-weight");
    s.graph_type = graph_type_value(cli.graph_type);
    s.bw_order = order_value(cli.bw_order, "bw-order");
    s.bw_weight = weight_value(cli.bw_weight, "bw-weight");
    // A bound of 0 hands no projections over (the backward search then runs
    // unpruned); a negative one has no meaning.
    if (vm.count("fw-sat-bound") != 0 && cli.fw_sat_bound < 0)
        throw std::logic_error("invalid forward projection bound (at least 0)");
    if (vm.count("fw-sat-bound") != 0)
        s.fw_sat_bound = static_cast<unsigned>(cli.fw_sat_bound);
    s.epoch = epoch_value(cli.epoch);
    if (s.mode == run_mode_t::concurrent && (s.write_trace || s.read_trace))
        throw std::logic_error("reading/writing traces not supported in concurrent mode");
    if (s.write_trace && s.read_trace)
        throw std::logic_error("cannot read and write trace at the same time");
    // Graphs and traces are named after the input file and written beside it.
    if ((s.graph_type != none || s.write_trace || s.read_trace) && !can_write_beside(s.problem.input_file))
        throw std::logic_error("search graphs and exploration traces are written beside the input file, "
                               "which must be a regular file (standard input and files under /dev or /proc "
                               "are not)");
}

// The banner ends without a line break, as scripts that read it expect;
// at a terminal one follows, so that the prompt starts on a line of its own.
const char* banner_end() { return ::isatty(STDOUT_FILENO) != 0 ? "\n" : ""; }

void prepare_trace(run_settings_t& s)
{
    if (s.write_trace)
        write_trace_header(trace_path(s.problem.input_file), BState::S, BState::L, s.k);
    else if (s.read_trace)
        s.trace = read_trace(trace_path(s.problem.input_file));
}

// A time limit, memory limit or SIGTERM that ended the run while the input
// was read: no verdict, the run report says why. Returns a positive value:
// the run ends with the report's exit status (5 after SIGTERM, else 0).
int end_before_search()
{
    statsout << "execution state: " << execution_state_name(execution_state) << std::endl;
    record_outcome(run_report, false);
    if (execution_state == exec_interrupted)
        std::cerr << termination_line() << std::endl;
    return 2;
}

// What the run was asked, for the run report.
void note_request(const run_settings_t& s)
{
    run_report.input_file = s.problem.input_file;
    run_report.target = s.problem.target;
    run_report.i_shared = s.problem.i_shared;
    run_report.i_local = s.problem.i_local;
    run_report.i_single = s.problem.i_single;
}

// Checks every output path before anything is written: none may land on an
// input or on another output, and each must be writable. A refused JSON
// path gets no report either.
void check_outputs(run_settings_t& s, bool graphs)
{
    const run_files_t files = run_files_of(s, graphs);
    const auto refuse = [&s](const std::string& message, bool json) {
        s.json_refused = s.json_refused || json;
        s.json_refusal_told = s.json_refusal_told || json;
        record_write_failure(message);
        throw std::logic_error(message);
    };
    if (const std::optional<output_conflict_t> c = find_output_conflict(files))
        refuse(c->message, std::find(c->outputs.begin(), c->outputs.end(), json_report_name) != c->outputs.end());
    for (const run_file_t& out : files.outputs) {
        try {
            check_output_file(out.path, out.what.c_str());
        } catch (const std::logic_error& e) {
            refuse(e.what(), out.what == json_report_name);
        }
    }
    if (graphs && can_write_beside(s.problem.input_file)) {
        try {
            check_output_file(s.problem.input_file + ".fw-tree.dot", "search graphs");
        } catch (const std::logic_error& e) {
            refuse(e.what(), false);
        }
    }
}

// Checks the output files before the search and starts the limits.
void prepare_outputs_and_limits(run_settings_t& s, bool graphs)
{
    check_outputs(s, graphs);
    prepare_interrupt_report(s, run_report);
    if (s.time_limit != 0)
        set_cpu_limit(s.time_limit);
    start_wall_limit(s.wall_limit);
    if (s.mem_limit != 0)
        set_mem_limit(s.mem_limit);
}

// A contest run answers the questions of the instance's own files: the
// options of a single question have no meaning there.
int prepare_contest(run_settings_t& s, const po::variables_map& vm)
{
    for (const char* option : {"target", "i-shared", "i-local", "format", "print-tts", "read-trace", "write-trace"})
        if (vm.count(option) != 0 && !vm[option].defaulted())
            throw std::logic_error(std::string("--") + option + " has no meaning with --mcc (the instance's files give "
                                   "the net and the questions)");
    if (s.problem.i_single)
        throw std::logic_error("--i-single has no meaning with --mcc (the instance's files give the net and the "
                               "questions)");
    if (s.problem.input_file.empty())
        s.problem.input_file = ".";
    check_outputs(s, false);
    if (s.time_limit != 0)
        set_cpu_limit(s.time_limit, false);
    if (s.mem_limit != 0)
        set_mem_limit(s.mem_limit, false);
    return setup_contest;
}

// A run on one model: the outputs and limits, the problem read, the
// settings checked, the trace read and the problem summarised. Returns -1
// when the searches are to run, else the status the run ends with.
int prepare_run(const cli_values_t& cli, const po::variables_map& vm, run_settings_t& s)
{
    prepare_outputs_and_limits(s, cli.graph_type != "none");
    if (!s.print_tts.empty() && !is_spec_input(s.problem))
        throw std::logic_error("--print-tts needs a .spec input");
    try {
        load_problem(s.problem);
    } catch (const run_stopped_t&) {
    }
    if (execution_state != exec_successful)
        return end_before_search();
    if (!s.print_tts.empty()) {
        try {
            write_translated_tts(s.print_tts, *loaded_spec());
        } catch (const run_stopped_t&) {
        }
        return execution_state == exec_successful ? 0 : end_before_search();
    }
    validate_settings(cli, vm, s);
    set_first_interrupt_note(first_interrupt_note_of(s.mode));
    apply_engine_settings(s);
    try {
        prepare_trace(s);
    } catch (const run_stopped_t&) {
    }
    if (execution_state != exec_successful)
        return end_before_search();
    print_problem_summary(statsout, net);
    if (loaded_spec())
        print_spec_summary(statsout, *loaded_spec());
    statsout << "random seed                     : " << random_seed << std::endl;
    return -1;
}

// The set-up steps; throws on any input error.
int run_setup(int argc, char** argv, run_settings_t& s)
{
    cli_values_t cli;
    option_groups_t groups;
    declare_options(groups, cli, s);
    po::positional_options_description positional;
    positional.add("input-file", -1);
    po::variables_map vm;
    refuse_options_as_values(argc, argv, groups.all);
    const po::parsed_options parsed =
        po::command_line_parser(argc, argv).options(groups.all).positional(positional).run();
    refuse_negative_numbers(parsed, groups.all);
    po::store(parsed, vm);
    po::notify(vm);
    note_request(s);
    run_report.mode = cli.mode;
    s.problem.announce = s.print_tts != "-"; // the translated system alone goes to standard output
    s.problem.initial_given =
        !vm["i-shared"].defaulted() || !vm["i-local"].defaulted() || s.problem.i_single;

    // Asked for explicitly, so printed also in quiet mode.
    std::ostream& out = result_stream();
    if (cli.help)
        out << "Usage: " << argv[0] << " [options] [input-file]" << std::endl << groups.all;
    if (cli.version)
        out << version_banner() << banner_end();
    if (cli.help || cli.version)
        return 0;
    if (!s.stats)
        silence(statsout);
    if (!s.mcc_examination.empty())
        return prepare_contest(s, vm);
    return prepare_run(cli, vm, s);
}

} // namespace

void apply_engine_settings(const run_settings_t& s)
{
    kfw = static_cast<int>(s.fw_sat_bound.value_or(s.k));
    fw_weight = s.fw_weight;
    bw_weight = s.bw_weight;
    graph_type = s.graph_type;
    // A Ctrl-C while the input was read has stopped the forward search already.
    max_fw_width = first_interrupt ? s.max_fw_width : 1;
    fw_threshold = s.fw_threshold;
    print_hash_info = s.hash_info;
    defer = s.defer;
    writetrace = s.write_trace;
    readtrace = s.read_trace;
    random_seed = s.seed;
    relax_mode = s.relax;
    if (!s.fw_info)
        silence(fwinfo);
    if (!s.pre_info)
        silence(preinf);
    if (!s.bw_info)
        silence(bout);
}

std::string version_banner()
{
    return "                                   \n"
           "   /               /              /\n"
           "  / _/  __   __  _/_   __   __   / \n"
           " /_/   /_/  /_   /    /    /_/  /  \n"
           "/  /_ /__  __/  /_   /    /__  /_  \n"
           "_/_/_/_/_/_/_/_/_/_/_/_/_/_/   v1.0\n"
           "-----------------------------------\n"
           "decides coverability for systems   \n"
           "of any number of identical threads \n"
           "sharing one global state           \n"
           "-----------------------------------\n"
           "kestrel developers                 \n"
           "thread transition system verifier  \n"
           "Build Date:  " __DATE__ " @ " __TIME__;
}

void scan_output_options(int argc, char** argv, run_settings_t& settings)
{
    int json_index = 0; // of the JSON path in argv; 0: not given
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--quiet")
            settings.quiet = true;
        else if (arg == "--json" && i + 1 < argc && !looks_like_option(argv[i + 1]))
            json_index = ++i;
        else if (arg.rfind("--json=", 0) == 0)
            json_index = i;
    }
    if (json_index == 0)
        return;
    const std::string arg = argv[json_index];
    settings.json_file = arg.rfind("--json=", 0) == 0 ? arg.substr(7) : arg;
    // A report on a path named elsewhere (the input, a target file) would
    // overwrite it, also when the parser rejects the command line.
    settings.json_refused = named_elsewhere(argc, argv, json_index);
}

int setup(int argc, char** argv, run_settings_t& settings)
{
    try {
        return run_setup(argc, argv, settings);
    } catch (const std::bad_alloc&) {
        // Running out of memory while the input is read is a memory-out,
        // not a fault of the input: no verdict, status 0.
        end_run_out_of_memory("reading the input reached the memory limit");
        return end_before_search();
    } catch (const std::exception& e) {
        // In quiet mode standard output is kept for the final line.
        std::ostream& out = quiet_mode() ? std::cerr : std::cout;
        out << "INPUT ERROR: " << e.what() << std::endl;
        out << "type " << argv[0] << " -h for instructions" << std::endl;
        run_report.message = e.what();
    } catch (...) {
        std::cerr << "unknown error while checking program arguments" << std::endl;
        run_report.message = "unknown error while checking program arguments";
    }
    run_report.status = status_error;
    run_report.exit_status = exit_input_error;
    return 1;
}
