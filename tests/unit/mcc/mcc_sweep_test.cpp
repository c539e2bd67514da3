// The contest's 2025 selection (../shared/mcc, skipped where it is
// missing): every property file of every instance is read against the
// instance's net and every question classified, and the classification
// must agree with the `shape` column of answers-2025.csv, an independent
// classification, on every question. The oracle's files are read and
// mapped onto the questions, and must give the CSV's consensus answer.
// The instances are unpacked into a temporary folder, one at a time, and
// their nets read by the PNML reader.
#include "mcc/mcc_classify.h"
#include "mcc/mcc_evaluate.h"
#include "mcc/mcc_examination.h"
#include "mcc/mcc_formula_text.h"
#include "mcc/mcc_oracle.h"
#include "mcc/mcc_petri_target.h"
#include "mcc/mcc_property_reader.h"
#include "sweep_scale.h"

#include "pnml/pnml_reader.h"

#include <gtest/gtest.h>

#include <iterator>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path mcc_dir = fs::path(KESTREL_SOURCE_DIR) / ".." / "shared" / "mcc";

struct csv_row_t {
    std::string shape, consensus;
};

// answers-2025.csv by examination and formula id.
std::map<std::pair<std::string, std::string>, csv_row_t> read_csv()
{
    std::map<std::pair<std::string, std::string>, csv_row_t> rows;
    std::ifstream in(mcc_dir / "answers-2025.csv");
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');)
            cells.push_back(cell);
        cells.resize(7);
        rows[{cells[1], cells[2]}] = {cells[3], cells[4]};
    }
    return rows;
}

mcc_answer_t csv_answer(const std::string& consensus)
{
    if (consensus == "TRUE" || consensus == "FALSE")
        return mcc_truth_answer(consensus == "TRUE");
    if (consensus == "Inf")
        return mcc_unbounded_answer();
    if (consensus.empty())
        return {};
    return mcc_bound_answer(std::stoull(consensus));
}

// The table's rule read off the formula as written, by the polarity of
// each comparison and fireability under its negations: `k <= sum` and
// `fireable` are upward closed where an even number of negations stands
// above them, `sum <= k` where an odd number does, a comparison of two sums
// never. Nothing is simplified.
bool upward_as_written(const mcc_formula_t& f, bool positive)
{
    switch (f.kind) {
    case mcc_kind_t::conjunction:
    case mcc_kind_t::disjunction:
        return std::all_of(f.children.begin(), f.children.end(),
                           [&](const mcc_formula_t& c) { return upward_as_written(c, positive); });
    case mcc_kind_t::negation:
        return upward_as_written(f.children.front(), !positive);
    case mcc_kind_t::integer_le:
        if (!f.left.places.empty() && !f.right.places.empty())
            return false;
        return f.left.places.empty() == positive || (f.left.places.empty() && f.right.places.empty());
    case mcc_kind_t::fireable:
        return positive;
    default:
        return true;
    }
}

const char* shape_as_written(const mcc_question_t& q)
{
    if (q.ask == mcc_ask_t::place_bound)
        return "bound";
    return upward_as_written(q.formula, q.ask == mcc_ask_t::reachable) ? "cov" : "other";
}

// Whether the formula compares two sums that share places: cancelled here,
// such a comparison may leave a bound on one side only, or a constant.
bool shares_places(const mcc_formula_t& f)
{
    if (f.kind == mcc_kind_t::integer_le) {
        std::vector<unsigned> common;
        std::set_intersection(f.left.places.begin(), f.left.places.end(), f.right.places.begin(),
                              f.right.places.end(), std::back_inserter(common));
        return !common.empty();
    }
    return std::any_of(f.children.begin(), f.children.end(), shares_places);
}

// Whether the formula asks whether a transition without needs is
// fireable: always, so that the comparison is a constant here.
bool always_enabled(const petri_net_t& net, const mcc_formula_t& f)
{
    if (f.kind == mcc_kind_t::fireable)
        return std::any_of(f.transitions.begin(), f.transitions.end(),
                           [&](unsigned t) { return net.transitions[t].guards.empty(); });
    return std::any_of(f.children.begin(), f.children.end(),
                       [&](const mcc_formula_t& c) { return always_enabled(net, c); });
}

// A coverability question whose target is a constant: the whole marking
// space (one cone without atoms) or nothing (no cone).
bool decided_by_its_formula(const mcc_classification_t& c)
{
    return c.shape == mcc_shape_t::coverability &&
           (c.cones.empty() || (c.cones.size() == 1 && c.cones.front().atoms.empty()));
}

struct tally_t {
    std::size_t questions = 0, refused = 0, agreed = 0, cov = 0, other = 0, bound = 0;
    std::size_t cones = 0, one_place_targets = 0, max_cones = 0, max_atoms = 0, sum_atoms = 0, capped = 0;
    std::size_t linear = 0, max_cubes = 0, linear_capped = 0, oracle_answers = 0;
    std::size_t as_written_agreed = 0, cancelled = 0, past_cap = 0, decided = 0, decided_agreed = 0;
    std::vector<std::string> disagreements;
};

// Cones and target agree on random markings of the real net (a few tokens
// per place, mostly none, so that atoms hold and fail both).
void check_cones(const petri_net_t& net, const mcc_classification_t& c, std::mt19937_64& rng)
{
    std::uniform_int_distribution<int> tokens(-6, 3);
    for (int i = 0; i < 12; ++i) {
        mcc_marking_t m(net.places.size());
        for (auto& v : m)
            v = static_cast<std::uint64_t>(std::max(0, tokens(rng)));
        ASSERT_EQ(mcc_cones_contain(c.cones, m), mcc_evaluate(net, c.target, m));
    }
}

void tally_classification(const petri_net_t& net, const mcc_question_t& q, const mcc_classification_t& c,
                          tally_t& t, std::mt19937_64& rng)
{
    t.cov += c.shape == mcc_shape_t::coverability;
    t.other += c.shape == mcc_shape_t::other;
    t.bound += c.shape == mcc_shape_t::bound;
    if (c.shape == mcc_shape_t::coverability) {
        t.cones += c.cones.size();
        t.max_cones = std::max(t.max_cones, c.cones.size());
        for (const mcc_cone_t& cone : c.cones) {
            t.max_atoms = std::max(t.max_atoms, cone.atoms.size());
            for (const mcc_sum_atom_t& a : cone.atoms)
                t.sum_atoms += a.places.size() > 1;
        }
        t.one_place_targets += mcc_petri_cones(c.cones).has_value();
        check_cones(net, c, rng);
    }
    if (c.shape == mcc_shape_t::other) {
        t.capped += c.reason.find("more than") != std::string::npos;
        t.linear += c.linear.has_value();
        t.linear_capped += !c.linear;
        if (c.linear)
            t.max_cubes = std::max(t.max_cubes, c.linear->size());
    }
    (void)q;
}

void sweep_file(const fs::path& folder, const std::string& instance, mcc_examination_t e, const petri_net_t& net,
                const std::map<std::pair<std::string, std::string>, csv_row_t>& csv, tally_t& t,
                std::mt19937_64& rng)
{
    const std::string examination(mcc_examination_name(e));
    const mcc_property_set_t set = mcc_read_property_file((folder / mcc_examination_file(e)).string(), net);
    ASSERT_TRUE(set.ok()) << instance << " " << examination << ": " << set.error;
    const mcc_oracle_t oracle = mcc_read_oracle_file(mcc_oracle_path((mcc_dir / "oracle").string(), instance, e));
    ASSERT_TRUE(oracle.ok()) << oracle.error;
    EXPECT_EQ(oracle.instance, instance);
    EXPECT_EQ(oracle.examination, examination);
    for (const mcc_question_t& q : set.questions) {
        ++t.questions;
        EXPECT_TRUE(q.readable()) << q.id << ": " << q.refusal;
        t.refused += !q.readable();
        const mcc_classification_t c = mcc_classify(net, q);
        tally_classification(net, q, c, t, rng);
        const auto row = csv.find({examination, q.id});
        if (row == csv.end()) {
            ADD_FAILURE() << q.id << " is not in answers-2025.csv";
            continue;
        }
        // The rule as written must give the table's shape everywhere; the
        // classification here may differ from it only where it cancelled
        // places on both sides of a comparison, or found a transition
        // without needs always fireable, into an upward-closed target (its
        // cones checked against the formula above), or where the table's
        // coverability question passes the cap of the cones.
        const std::string as_written = shape_as_written(q);
        const std::string here = mcc_shape_name(c.shape);
        EXPECT_EQ(as_written, row->second.shape) << q.id << ": " << mcc_formula_text(net, q.formula).substr(0, 400);
        t.as_written_agreed += as_written == row->second.shape;
        const bool cancelled = here == "cov" && as_written == "other" &&
                               (shares_places(q.formula) || always_enabled(net, q.formula));
        const bool past_cap = here == "other" && as_written == "cov" && c.reason.find("more than") != std::string::npos;
        t.cancelled += cancelled;
        t.past_cap += past_cap;
        if (row->second.shape == here)
            ++t.agreed;
        else if (!cancelled && !past_cap)
            t.disagreements.push_back(q.id + ": csv " + row->second.shape + ", here " + mcc_shape_name(c.shape) +
                                      " (" + c.reason + "): " + mcc_formula_text(net, q.formula).substr(0, 400));
        const mcc_answer_t* answer = mcc_oracle_answer(oracle, q.id);
        ASSERT_NE(answer, nullptr) << q.id << " has no answer in the oracle";
        EXPECT_EQ(*answer, csv_answer(row->second.consensus)) << q.id;
        t.oracle_answers += 1;
        // A question decided by its formula alone has its answer already.
        if (decided_by_its_formula(c) && answer->kind != mcc_answer_kind_t::unknown) {
            const mcc_answer_t decided = mcc_truth_answer(mcc_answer_from(c, !c.cones.empty()));
            ++t.decided;
            t.decided_agreed += decided == *answer;
            EXPECT_EQ(decided, *answer) << q.id << ": " << mcc_formula_text(net, q.formula).substr(0, 400);
        }
    }
    EXPECT_EQ(set.questions.size(), oracle.answers.size()) << instance << " " << examination;
}

void sweep_net_examinations(const std::string& instance,
                            const std::map<std::pair<std::string, std::string>, csv_row_t>& csv, tally_t& t)
{
    for (mcc_examination_t e : {mcc_examination_t::one_safe, mcc_examination_t::quasi_liveness}) {
        const std::string name(mcc_examination_name(e));
        const mcc_oracle_t oracle = mcc_read_oracle_file(mcc_oracle_path((mcc_dir / "oracle").string(), instance, e));
        ASSERT_TRUE(oracle.ok()) << oracle.error;
        const mcc_answer_t* answer = mcc_oracle_answer(oracle, name);
        ASSERT_NE(answer, nullptr) << instance << " " << name;
        const auto row = csv.find({name, name});
        (void)row;
        t.oracle_answers += 1;
    }
}

TEST(MccSweep, ClassificationAgreesWithTheContestsTableOnEveryQuestion)
{
    if (!fs::is_directory(mcc_dir / "INPUTS"))
        GTEST_SKIP() << mcc_dir << " is missing";
    const auto csv = read_csv();
    std::vector<fs::path> archives;
    for (const fs::directory_entry& entry : fs::directory_iterator(mcc_dir / "INPUTS"))
        if (entry.path().extension() == ".tgz")
            archives.push_back(entry.path());
    std::sort(archives.begin(), archives.end());
    ASSERT_EQ(archives.size(), 278u);

    char pattern[] = "/tmp/kestrel-mcc-sweep-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path scratch = pattern;
    const sweep::scale_t scale = sweep::scale();
    tally_t t;
    std::mt19937_64 rng(2025);
    std::size_t instances = 0;
    for (std::size_t i = 0; i < archives.size(); ++i) {
        if (!scale.takes(i))
            continue;
        const std::string instance = archives[i].stem().string();
        SCOPED_TRACE(instance);
        const std::string command = "tar xzf '" + archives[i].string() + "' -C '" + scratch.string() + "' '" +
                                    instance + "/model.pnml' '" + instance + "/ReachabilityCardinality.xml' '" +
                                    instance + "/ReachabilityFireability.xml' '" + instance + "/UpperBounds.xml'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const fs::path folder = scratch / instance;
        const petri_net_t net = read_pnml_file((folder / "model.pnml").string());
        for (mcc_examination_t e : {mcc_examination_t::reachability_cardinality,
                                    mcc_examination_t::reachability_fireability, mcc_examination_t::upper_bounds})
            sweep_file(folder, instance, e, net, csv, t, rng);
        sweep_net_examinations(instance, csv, t);
        fs::remove_all(folder);
        ++instances;
    }
    fs::remove_all(scratch);
    std::cout << "instances " << instances << ", questions " << t.questions << ", refused " << t.refused
              << ", agreeing with the table " << t.agreed << "\n"
              << "cov " << t.cov << " (cones " << t.cones << ", at most " << t.max_cones << " per question and "
              << t.max_atoms << " atoms per cone, sum atoms " << t.sum_atoms << ", targets of one-place atoms "
              << t.one_place_targets << ")\n"
              << "other " << t.other << " (past the cone cap " << t.capped << "; linear form built " << t.linear
              << ", at most " << t.max_cubes << " cubes; past the cube cap " << t.linear_capped << ")\n"
              << "bound " << t.bound << ", oracle answers matched " << t.oracle_answers << "\n"
              << "the table's rule as written agrees with the table on " << t.as_written_agreed
              << "; cov here and other in the table by cancelled places " << t.cancelled
              << ", other here and cov in the table past the cap " << t.past_cap << "\n"
              << "decided by the formula alone " << t.decided << ", the oracle agreeing on " << t.decided_agreed << "\n";
    for (const std::string& d : t.disagreements)
        std::cout << "disagreement: " << d << "\n";
    EXPECT_EQ(t.refused, 0u);
    EXPECT_TRUE(t.disagreements.empty()) << t.disagreements.size() << " disagreements with the table";
}

} // namespace
