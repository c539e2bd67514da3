#include "kestrel/setup.h"

#include "kestrel/net.h"
#include "kestrel/spec_input.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace {

// The target state: the option text itself when it parses as a state text,
// else the first word of the file it names.
std::unique_ptr<BState> parse_target(const std::string& text)
{
    try {
        return std::make_unique<BState>(text, true);
    } catch (...) {
    }
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(text, ec))
        in.open(text);
    if (!in.is_open())
        throw std::logic_error("cannot read from target input file");
    std::string word;
    in >> word;
    std::unique_ptr<BState> target;
    try {
        target = std::make_unique<BState>(word, true);
    } catch (...) {
    }
    // A file without a word gives no state at all; that is no target either.
    if (!target || target->type != BState::def)
        throw std::logic_error("invalid target file (only one target in the first line supported)");
    return target;
}

} // namespace

void load_problem(const problem_options_t& options)
{
    if (options.input_file.empty())
        throw std::logic_error("No input file specified");
    unload_spec();
    if (is_spec_input(options)) {
        load_spec_problem(options);
        return;
    }
    net.read_net_from_file(options.input_file);
    if (BState::S == 0 || BState::L == 0)
        throw std::logic_error("Input file has invalid dimensions");
    if (options.target.empty())
        throw std::logic_error("no target specified");

    std::unique_ptr<BState> target = parse_target(options.target);
    // A text of bar characters only parses to a state of no kind: no target.
    // The consistency check lets the all-bits-set shared index through (the
    // "no shared state" mark, also what "-1" converts to), but the engines
    // index per-shared-state tables with the target: it must name a state.
    if (target->type != BState::def || !target->consistent(BState::basic) || target->shared >= BState::S)
        throw std::logic_error("invalid target");
    net.target = target.release();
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
        net.init.bounded.insert(options.i_local);
    else
        net.init.unbounded.insert(options.i_local);
    if (net.has_spawns)
        net.init.unbounded.insert(net.spawn_local);
}
