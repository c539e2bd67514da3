/*
 * Takes a run from its settings to its written outputs: it resolves the examination, reads the
 * net, builds the questions and passes one contest_run_t through the stages in turn. Questions
 * come either from the net itself, as a single question with a list of cones, or from the
 * examination's property file, one per entry. The net has to be read before questions are added,
 * because classification, cones and initial token sums are computed from it. Each stage works on
 * what earlier ones left open, and the outputs are written after the last stage.
 */
#include "contest/examination.h"

#include "contest/contest_output.h"
#include "contest/equation_stage.h"
#include "contest/exploration_stage.h"
#include "mcc/mcc_net_examinations.h"
#include "mcc/mcc_property_reader.h"
#include "pnml/pnml_error.h"
#include "pnml/pnml_reader.h"
#include "run/coordination.h"

#include <filesystem>
#include <iostream>

namespace {

// Shares of the wall time, from the start of the run, at which each stage
// ends at the latest: the cheapest first. The search stage, last, takes
// what is left up to the run's deadline.
constexpr double equation_share = 0.20;
// Shares are cumulative end points, not lengths. With 3600 seconds the equation must end by 720,
// the exploration by 2340 and the walks by 2700; a stage that finishes early leaves its time to
// the next.
constexpr double exploration_share = 0.65;
constexpr double walks_share = 0.75;
// Without a wall-clock limit the stages still need ends: this many seconds
// stand for the whole run, and the exploration stores at most this much.
constexpr double unlimited_seconds = 3600;
constexpr std::uint64_t unlimited_bytes = std::uint64_t(4) << 30;

std::string instance_name(const std::string& folder)
{
    const std::filesystem::path p = std::filesystem::absolute(folder).lexically_normal();
    // A folder given with a trailing slash, or as ".", normalises to a path without a file name,
    // so the name is then taken from the parent: "/a/b/" and "/a/b" both give "b".
    const std::string name = (p.has_filename() ? p.filename() : p.parent_path().filename()).string();
    return name;
}

void add_reachability_or_bound(contest_run_t& run, const mcc_question_t& question)
{
    contest_question_t q;
    q.id = question.id;
    if (!question.readable()) {
        q.refusal = question.refusal;
    } else {
        q.c = mcc_classify(run.net, question);
        if (q.c.shape == mcc_shape_t::unreadable)
            q.refusal = q.c.reason;
    }
    q.kind = question.ask == mcc_ask_t::place_bound ? contest_kind_t::bound : contest_kind_t::reachability;
    // Gives the lower half of a bound a start value before any stage runs. With 3 tokens on one
    // bounded place and 1 on another, `lower` starts at 4; `lower_run` stays empty, since no
    // firing is needed to get there.
    if (q.kind == contest_kind_t::bound)
        for (const unsigned p : q.c.bound_places)
            for (const petri_init_t& e : run.net.init)
                if (e.place == p)
                    q.lower += e.count; // the initial marking is reachable
    run.questions.push_back(std::move(q));
}

void add_net_question(contest_run_t& run, contest_kind_t kind)
{
    contest_question_t q;
    q.kind = kind;
    q.id = std::string(mcc_examination_name(run.examination));
    q.cones = kind == contest_kind_t::one_safe ? mcc_one_safe_cones(run.net) : mcc_quasi_liveness_cones(run.net);
    q.cone_shown.resize(q.cones.size());
    q.cone_ruled_out.resize(q.cones.size());
    run.questions.push_back(std::move(q));
    // With no transitions the claim holds vacuously, and no later stage would meet an enabled
    // transition to settle it. The question is closed after the push so that the stored element is
    // the one changed.
    if (kind == contest_kind_t::quasi_liveness && run.questions.back().cones.empty())
        run.close(run.questions.back(), mcc_truth_answer(true), "TOPOLOGICAL", {}); // no transition
}

// The questions of the examination; false (with the reason) when its file
// cannot be read.
bool add_questions(contest_run_t& run, const std::string& folder, std::string& error)
{
    switch (run.examination) {
    case mcc_examination_t::one_safe:
        add_net_question(run, contest_kind_t::one_safe);
        return true;
    case mcc_examination_t::quasi_liveness:
        add_net_question(run, contest_kind_t::quasi_liveness);
        return true;
    default:
        break;
    }
    const std::string path = folder + "/" + std::string(mcc_examination_file(run.examination));
    mcc_read_options_t options;
    options.stop = run.stopped;
    const mcc_property_set_t set = mcc_read_property_file(path, run.net, options);
    for (const mcc_question_t& question : set.questions)
        add_reachability_or_bound(run, question);
    if (!set.ok())
        error = set.error;
    // A file that fails partway still counts as read if it yielded questions: `error` is set as
    // well, and the caller reports it and carries on.
    return set.ok() || !set.questions.empty();
}

contest_clock_t::time_point share(const contest_run_t& run, double seconds, double fraction)
{
    return run.start + std::chrono::duration_cast<contest_clock_t::duration>(std::chrono::duration<double>(seconds * fraction));
}

void answer_all(contest_run_t& run, const contest_settings_t& settings)
{
    const double seconds = settings.wall_seconds ? settings.wall_seconds : unlimited_seconds;
    // Two fifths of the memory limit go to stored markings: 1000 MB gives 419430400 bytes.
    // Widening to 64 bits first keeps the product from overflowing, and dividing last keeps the
    // fraction exact.
    const std::uint64_t bytes =
        settings.memory_mb ? std::uint64_t(settings.memory_mb) * 1048576 * 2 / 5 : unlimited_bytes;
    answer_by_equation(run, share(run, seconds, equation_share));
    // The equation stage may have proved an upper bound that the initial marking already reaches.
    // Settling here closes such questions without exploring; the others stay open because their
    // two halves differ.
    for (contest_question_t& q : run.questions)
        if (q.kind == contest_kind_t::bound)
            settle_bound(run, q, "STATE_EQUATION");
    answer_by_exploration(run, share(run, seconds, exploration_share), bytes);
    answer_by_walks(run, share(run, seconds, walks_share), 1);
    if (settings.search && run.open() > 0 && !run.over(run.deadline))
        settings.search(run, std::min(run.deadline, share(run, seconds, 1.0)));
}

} // namespace

int run_examination(const contest_settings_t& settings)
{
    contest_run_t run;
    run.out = &std::cout;
    run.stopped = [] { return execution_state.load() != exec_successful; };
    const std::optional<mcc_examination_t> exam = mcc_examination_named(settings.examination);
    if (!exam) {
        std::cout << "DO_NOT_COMPETE" << std::endl;
        return 0;
    }
    run.examination = *exam;
    run.instance = instance_name(settings.folder);
    if (settings.wall_seconds) {
        // A margin for the answers and the files written at the end.
        const double margin = std::min(2.0, settings.wall_seconds * 0.05);
        // The margin is five percent of the limit, capped at two seconds: a limit of 20 puts the
        // deadline at 19 seconds, a limit of 600 at 598.
        run.deadline = share(run, settings.wall_seconds - margin, 1.0);
    }
    try {
        run.net = read_pnml_file(settings.folder + "/model.pnml", run.stopped);
    } catch (const pnml_error& e) {
        std::cerr << "kestrel: " << e.what() << std::endl;
        return 1;
    } catch (const pnml_stopped&) {
        return 0;
    }
    std::string error;
    if (!add_questions(run, settings.folder, error)) {
        std::cerr << "kestrel: " << error << std::endl;
        return 1;
    }
    if (!error.empty())
        std::cerr << "kestrel: " << error << std::endl;
    answer_all(run, settings);
    write_contest_outputs(run, settings);
    return 0;
}
