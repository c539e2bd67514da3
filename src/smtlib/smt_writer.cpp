/*
 * Builds SMT-LIB text in two layers: the free functions return terms and formulas as strings, and
 * the writer puts finished commands on the stream at once. begin() and end() must alternate, which
 * only the asserts check, and whatever is declared between them goes with the pop.
 */
#include "smtlib/smt_writer.h"

#include <cassert>
#include <ostream>

smt_writer::smt_writer(std::ostream& out, const std::vector<std::string>& intro) : out_(out)
{
    for (const std::string& line : intro)
        comment(line);
    out_ << "(set-logic QF_LIA)\n";
}

void smt_writer::comment(const std::string& text) { out_ << "; " << text << '\n'; }

void smt_writer::command(const std::string& text) { out_ << text << '\n'; }

void smt_writer::declare(const std::string& name) { out_ << "(declare-fun " << name << " () Int)\n"; }

void smt_writer::begin(const std::string& name, bool expect_sat)
{
    assert(!open_);
    open_ = true;
    expect_sat_ = expect_sat;
    // The number is the count of ended obligations plus one, so numbering starts at 1. The name
    // goes as it is into a comment and a string literal, so it must be one line without double
    // quotes.
    const std::string title = "obligation " + std::to_string(counts_.obligations + 1) + " (holds when " +
                              (expect_sat ? "sat" : "unsat") + "): " + name;
    out_ << "; " << title << "\n(push 1)\n(echo \"" << title << "\")\n";
}

void smt_writer::assert_that(const std::string& formula)
{
    assert(open_);
    out_ << "(assert " << formula << ")\n";
}

void smt_writer::end()
{
    assert(open_);
    open_ = false;
    // The status describes the next check-sat, so it has to come before it.
    out_ << "(set-info :status " << (expect_sat_ ? "sat" : "unsat") << ")\n(check-sat)\n(pop 1)\n";
    ++counts_.obligations;
    counts_.expect_sat += expect_sat_ ? 1 : 0;
}

std::string smt_int(__int128 v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string s;
    // Negating as unsigned gives even the smallest __int128 a magnitude. Digits come lowest first
    // and go in front: 120 grows as "0", "20", "120".
    for (unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v); u;
         u /= 10)
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    return negative ? "(- " + s + ")" : s;
}

namespace {

// An empty list yields the neutral element of op, and a single operand goes bare, since "(and f)"
// is not well formed.
std::string nary(const char* op, const std::vector<std::string>& xs, const char* none)
{
    if (xs.empty())
        return none;
    if (xs.size() == 1)
        return xs[0];
    std::string out = std::string("(") + op;
    for (const std::string& x : xs)
        out += " " + x;
    return out + ")";
}

} // namespace

std::string smt_sum(const std::vector<std::string>& terms) { return nary("+", terms, "0"); }

std::string smt_scaled(__int128 factor, const std::string& term)
{
    if (factor == 0)
        return "0";
    if (factor == 1)
        return term;
    return "(* " + smt_int(factor) + " " + term + ")";
}

std::string smt_and(const std::vector<std::string>& formulas) { return nary("and", formulas, "true"); }

std::string smt_or(const std::vector<std::string>& formulas) { return nary("or", formulas, "false"); }

std::string smt_not(const std::string& formula) { return "(not " + formula + ")"; }

std::string smt_op(const char* op, const std::string& a, const std::string& b)
{
    return std::string("(") + op + " " + a + " " + b + ")";
}

std::string smt_call(const std::string& name, const std::vector<std::string>& args)
{
    // SMT-LIB calls a function without parameters by its bare name; "(f)" would be a syntax error.
    if (args.empty())
        return name;
    std::string out = "(" + name;
    for (const std::string& a : args)
        out += " " + a;
    return out + ")";
}

std::string smt_define(const std::string& name, const std::vector<std::string>& params, const std::string& body)
{
    std::string out = "(define-fun " + name + " (";
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i ? " (" : "(") + params[i] + " Int)";
    return out + ") Bool " + body + ")";
}
