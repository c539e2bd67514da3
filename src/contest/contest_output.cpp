/*
 * Builds the closing outputs of a contest run in memory and then writes them, each to a file or to
 * standard output. The evidence text covers just the answered questions, while the JSON report has
 * an entry for each question, answered or not. Both read the finished run without changing it, so
 * the stages must be done before write_contest_outputs is called.
 */
#include "contest/contest_output.h"

#include "run/output_files.h"
#include "run/proc_memory.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <sstream>

using nlohmann::json;

namespace {

const char* fact_name(contest_fact_t::kind_t k)
{
    switch (k) {
    case contest_fact_t::run:
        return "run";
    case contest_fact_t::refuted:
        return "state equation";
    case contest_fact_t::bound:
        return "bound";
    case contest_fact_t::explored:
        return "exploration";
    case contest_fact_t::pump:
        return "pump";
    case contest_fact_t::certificate:
        return "certificate";
    }
    return "";
}

std::string evidence_text(const contest_run_t& run)
{
    std::ostringstream out;
    out << contest_evidence_magic << '\n' << "examination " << mcc_examination_name(run.examination) << '\n';
    // The last argument tells the writer which table an `about` index points into: places for
    // OneSafe, transitions for QuasiLiveness.
    for (const contest_question_t& q : run.questions)
        if (q.answer)
            write_contest_question(out, run.net, answer_id(run, q), mcc_answer_text(*q.answer), q.evidence,
                                   q.kind == contest_kind_t::one_safe);
    return out.str();
}

json question_entry(const contest_run_t& run, const contest_question_t& q)
{
    // Every key is set up front, with null or an empty list, so an entry has the same keys whether
    // or not the question was answered.
    json e = {{"id", answer_id(run, q)}, {"answer", nullptr}, {"techniques", q.techniques}, {"seconds", nullptr},
              {"evidence", json::array()}, {"shape", nullptr}, {"unanswered", nullptr}};
    if (q.kind == contest_kind_t::reachability || q.kind == contest_kind_t::bound)
        e["shape"] = mcc_shape_name(q.c.shape);
    if (q.answer) {
        e["answer"] = mcc_answer_text(*q.answer);
        e["seconds"] = q.seconds;
        // One entry per fact, without merging: a OneSafe TRUE resting on three refutations lists
        // "state equation" three times.
        for (const contest_fact_t& f : q.evidence.facts)
            e["evidence"].push_back(fact_name(f.kind));
    } else {
        // A refusal gives its own reason; an empty one means the question was still open when the
        // run ended.
        e["unanswered"] = q.refusal.empty() ? std::string("no stage decided it in the time and memory given")
                                            : q.refusal;
    }
    return e;
}

std::string json_text(const contest_run_t& run)
{
    json questions = json::array();
    for (const contest_question_t& q : run.questions)
        questions.push_back(question_entry(run, q));
    const json report = {{"tool", "kestrel"},
                         {"version", "1.0"},
                         {"examination", mcc_examination_name(run.examination)},
                         {"instance", run.instance},
                         {"questions", questions},
                         {"answered", run.questions.size() - run.open()},
                         {"seconds", run.elapsed()},
                         {"peak_rss_kib", proc_memory_kib(vm_hwm)}};
    return report.dump() + "\n";
}

// A failed write is reported on standard error and not passed on, so trouble with the evidence
// file does not keep the JSON report from being written.
void write_output(const std::string& path, const std::string& text, const char* what)
{
    if (path == "-") {
        std::cout << text << std::flush;
        return;
    }
    try {
        write_file_atomically(path, text, what);
    } catch (const std::exception& e) {
        std::cerr << "kestrel: " << e.what() << std::endl;
    }
}

} // namespace

void write_contest_outputs(const contest_run_t& run, const contest_settings_t& settings)
{
    // An empty path means the output was not asked for, and its text is not even built. If both
    // paths are "-", the evidence comes first on standard output.
    if (!settings.witness_file.empty())
        write_output(settings.witness_file, evidence_text(run), "evidence");
    if (!settings.json_file.empty())
        write_output(settings.json_file, json_text(run), "JSON report");
}
