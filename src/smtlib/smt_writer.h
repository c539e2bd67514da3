// SMT-LIB 2 text in the logic QF_LIA (every variable an Int) for the
// obligations of a witness: each obligation is one check-sat between push
// and pop, announced by an echo and a comment that name it, with
// (set-info :status ...) giving the answer that means it holds: unsat for
// the obligations of a certificate (no counterexample to it exists), sat for
// a run (its steps' constraints have a solution). Declarations that several
// obligations share (the variables of one state and the upward or downward
// closures as define-fun) come before the first obligation and are never
// popped.
//
// Invariant: between begin() and end() exactly one obligation is open; the
// counts cover every obligation ended.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

struct smt_counts_t {
    std::size_t obligations = 0;
    std::size_t expect_sat = 0; // of them, the runs
};

class smt_writer
{
public:
    // Writes the logic and `intro` as comment lines.
    smt_writer(std::ostream& out, const std::vector<std::string>& intro);

    void comment(const std::string& text);
    void command(const std::string& text); // one command, as given
    void declare(const std::string& name); // an Int constant

    // An obligation: `name` says what holds when the solver answers as
    // expected (unsat, or sat for a run).
    void begin(const std::string& name, bool expect_sat = false);
    void assert_that(const std::string& formula);
    void end();

    const smt_counts_t& counts() const { return counts_; }

private:
    std::ostream& out_;
    bool open_ = false;
    bool expect_sat_ = false;
    smt_counts_t counts_;
};

// Terms and formulas.
std::string smt_int(__int128 v);                               // "5", "(- 5)"
std::string smt_sum(const std::vector<std::string>& terms);    // "0", "a", "(+ a b ...)"
std::string smt_scaled(__int128 factor, const std::string& term); // "(* 3 a)", "a", "0"
std::string smt_and(const std::vector<std::string>& formulas); // "true", "f", "(and ...)"
std::string smt_or(const std::vector<std::string>& formulas);  // "false", "f", "(or ...)"
std::string smt_not(const std::string& formula);
std::string smt_op(const char* op, const std::string& a, const std::string& b); // "(op a b)"
// A call of a define-fun, or its name alone without arguments.
std::string smt_call(const std::string& name, const std::vector<std::string>& args);
// A define-fun returning Bool over Int parameters.
std::string smt_define(const std::string& name, const std::vector<std::string>& params, const std::string& body);
