// SMT-LIB 2 text in the logic QF_LIA (every variable an Int) for the
// obligations of a witness, in a form that z3 and cvc5 both run as it is
// written (cvc5 refuses push and pop unless started with --incremental, and
// z3 refuses the option that would ask for it): each obligation stands on
// its own between (set-logic QF_LIA) and (reset), announced by an echo and a
// comment that name it, with (set-info :status ...) giving the answer that
// means it holds: unsat for the obligations of a certificate (no
// counterexample to it exists), sat for a run (its steps' constraints have a
// solution). A solver that checks the status (both do) reports an obligation
// answered otherwise as an error and exits with a status other than 0.
//
// Shared definitions (the variables of a state with their bounds, the
// upward or downward closures as define-fun) are registered once and
// written into every obligation whose text names them, before its own
// commands.
//
// Invariant: between begin() and end() exactly one obligation is open and
// its commands are kept in `body_`; the counts cover every obligation
// ended; a definition names only definitions registered before it.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// One of several obligations that hold when unsat: its label and the
// formulas it asserts.
struct smt_member_t {
    std::string label;
    std::vector<std::string> formulas;
};

struct smt_counts_t {
    std::size_t obligations = 0;
    std::size_t expect_sat = 0; // of them, the runs
};

// Asked between obligations and within long loops; true ends the export.
typedef std::function<bool()> smt_stop_t;
inline bool smt_never_stop()
{
    return false;
}

// Thrown when the stop condition holds: the text written so far is not a
// complete export.
struct smt_stopped : std::runtime_error {
    smt_stopped() : std::runtime_error("stopped before every obligation was written") {}
};

class smt_writer
{
public:
    // Writes `intro` as comment lines.
    smt_writer(std::ostream& out, const std::vector<std::string>& intro, smt_stop_t stop = smt_never_stop);

    void comment(const std::string& text); // within an obligation, or between them

    // A shared Int variable: declared, with (>= name 0), in each obligation
    // that names it.
    void variable(const std::string& name);
    // A shared define-fun (its whole command, smt_define) for the
    // obligations that call `name`.
    void definition(const std::string& name, const std::string& command);

    // An obligation: `name` says what holds when the solver answers as
    // expected (unsat, or sat for a run).
    void begin(const std::string& name, bool expect_sat = false);
    void declare(const std::string& name); // an Int of this obligation alone
    void assert_that(const std::string& formula);
    void end();

    // Obligations that hold when unsat, named `prefix` and their labels,
    // written a few to one check-sat (asserting the disjunction of their
    // conjunctions, unsat exactly when each is): up to members_per_check of
    // them or member_bytes_per_check of their text, and more while they share
    // definitions that outweigh their own text (those naming one large
    // definition side by side), so that neither a large closure nor the few
    // lines each check-sat takes is written once per transition.
    void members(const std::string& prefix, const std::vector<smt_member_t>& members);
    static constexpr std::size_t members_per_check = 16, member_bytes_per_check = 16384;

    // Throws smt_stopped when the stop condition holds.
    void poll() const;

    const smt_counts_t& counts() const { return counts_; }

private:
    struct shared_t {
        std::string text;
        std::vector<std::size_t> needs; // the definitions its text names
    };
    // The registered definitions that `text` names, by registration order.
    void names_in(const std::string& text, std::vector<std::size_t>& found) const;
    // The definitions that `texts` name, with those they name.
    std::vector<std::size_t> needed(const std::vector<std::string>& texts) const;
    void write_members(const std::string& prefix, const std::vector<const smt_member_t*>& members);

    std::ostream& out_;
    smt_stop_t stop_;
    bool open_ = false;
    bool expect_sat_ = false;
    std::string title_, body_;
    std::unordered_map<std::string, std::size_t> index_; // name -> shared_
    std::vector<shared_t> shared_;
    smt_counts_t counts_;
};

// Terms and formulas.
std::string smt_int(__int128 v);                                  // "5", "(- 5)"
std::string smt_sum(const std::vector<std::string>& terms);       // "0", "a", "(+ a b ...)"
std::string smt_scaled(__int128 factor, const std::string& term); // "(* 3 a)", "a", "0"
std::string smt_and(const std::vector<std::string>& formulas);    // "true", "f", "(and ...)"
std::string smt_or(const std::vector<std::string>& formulas);     // "false", "f", "(or ...)"
std::string smt_not(const std::string& formula);
std::string smt_op(const char* op, const std::string& a, const std::string& b); // "(op a b)"
// A call of a define-fun, or its name alone without arguments.
std::string smt_call(const std::string& name, const std::vector<std::string>& args);
// A define-fun returning Bool over Int parameters.
std::string smt_define(const std::string& name, const std::vector<std::string>& params, const std::string& body);
// Text as an SMT-LIB string literal's contents ("" doubled).
std::string smt_quoted(const std::string& text);
