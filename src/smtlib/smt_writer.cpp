/*
 * Writes a stream of SMT-LIB scripts, one per obligation, each complete on its own because it ends
 * in a reset. Shared definitions are registered first and kept in memory; an obligation is then
 * opened with begin, filled with declare and assert_that, and closed with end, which prints only
 * the definitions its body names, directly or through others. members does the opening and closing
 * itself and packs many small claims into fewer solver calls. The smt_ helpers at the end build
 * the formula strings.
 */
#include "smtlib/smt_writer.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <unordered_set>
#include <utility>

smt_writer::smt_writer(std::ostream& out, const std::vector<std::string>& intro, smt_stop_t stop)
    : out_(out), stop_(std::move(stop))
{
    for (const std::string& line : intro)
        comment(line);
}

void smt_writer::comment(const std::string& text)
{
    if (open_)
        body_ += "; " + text + "\n";
    else
        out_ << "; " << text << '\n';
}

void smt_writer::variable(const std::string& name)
{
    definition(name, "(declare-fun " + name + " () Int)\n(assert (>= " + name + " 0))");
}

void smt_writer::definition(const std::string& name, const std::string& command)
{
    shared_t s{command, {}};
    // Names are looked up before this one enters the index, so needs holds only earlier positions:
    // definitions cannot form a cycle, and ascending order is a valid order to print them in.
    names_in(command, s.needs);
    index_[name] = shared_.size();
    shared_.push_back(std::move(s));
}

void smt_writer::names_in(const std::string& text, std::vector<std::size_t>& found) const
{
    const auto delimiter = [](char c) {
        return c == ' ' || c == '\n' || c == '\t' || c == '(' || c == ')' || c == '"' || c == ';';
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ';') { // a comment runs to the end of its line
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (text[i] == '"') { // a string literal; "" stands for a quote
            // A doubled quote is stepped over as a pair. At the closing quote, ++i has already
            // moved to the character after it, except at the end of the text, where the outer loop
            // meets the quote once more and then runs out.
            for (++i; i < text.size(); ++i)
                if (text[i] == '"' && (i + 1 == text.size() || text[++i] != '"'))
                    break;
            continue;
        }
        if (delimiter(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !delimiter(text[end]))
            ++end;
        if (const auto it = index_.find(text.substr(i, end - i)); it != index_.end())
            found.push_back(it->second);
        i = end;
    }
}

void smt_writer::begin(const std::string& name, bool expect_sat)
{
    assert(!open_);
    // Polled before the writer is marked open, so a stop here leaves no half-begun obligation.
    poll();
    open_ = true;
    expect_sat_ = expect_sat;
    const std::string title = "obligation " + std::to_string(counts_.obligations + 1) + " (holds when " +
                              (expect_sat ? "sat" : "unsat") + "): " + name;
    // Held back until end, because set-logic must precede the shared definitions, and which of
    // those are needed is known only once the body is complete.
    title_ = "; " + title + "\n(set-logic QF_LIA)\n(echo \"" + smt_quoted(title) + "\")\n";
    body_.clear();
}

void smt_writer::declare(const std::string& name)
{
    assert(open_);
    body_ += "(declare-fun " + name + " () Int)\n";
}

void smt_writer::assert_that(const std::string& formula)
{
    assert(open_);
    body_ += "(assert " + formula + ")\n";
}

std::vector<std::size_t> smt_writer::needed(const std::vector<std::string>& texts) const
{
    std::vector<std::size_t> used;
    for (const std::string& text : texts)
        names_in(text, used);
    std::unordered_set<std::size_t> seen;
    std::vector<std::size_t> out;
    // The vector doubles as a work list: it grows inside the loop with the needs of each new
    // entry, so the loop goes by index, as growth could invalidate iterators. The seen set keeps
    // each definition to one visit.
    for (std::size_t i = 0; i < used.size(); ++i)
        if (seen.insert(used[i]).second) {
            out.push_back(used[i]);
            used.insert(used.end(), shared_[used[i]].needs.begin(), shared_[used[i]].needs.end());
        }
    return out;
}

void smt_writer::members(const std::string& prefix, const std::vector<smt_member_t>& given)
{
    // Members that name one large definition are put side by side (in
    // their order), so that it is written once for many of them.
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> uses; // large definition (or none), all
    for (const smt_member_t& m : given) {
        std::vector<std::size_t> d = needed(m.formulas);
        // The value shared_.size() stands for no large definition and sorts such members last.
        std::size_t large = shared_.size();
        for (const std::size_t x : d)
            if (shared_[x].text.size() >= member_bytes_per_check &&
                (large == shared_.size() || shared_[x].text.size() > shared_[large].text.size()))
                large = x;
        uses.emplace_back(large, std::move(d));
    }
    std::vector<std::size_t> order(given.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return uses[a].first < uses[b].first; });
    std::vector<const smt_member_t*> chunk;
    std::size_t own = 0, shared = 0;
    std::unordered_set<std::size_t> taken; // the definitions the chunk's members name
    for (const std::size_t i : order) {
        // fresh is the definition text this member would add to the current chunk, all what it
        // would cost in a new one; they are equal when it shares nothing.
        std::size_t fresh = 0, all = 0;
        for (const std::size_t d : uses[i].second) {
            all += shared_[d].text.size();
            fresh += taken.count(d) ? 0 : shared_[d].text.size();
        }
        // Past the base share, a member joins while it shares definitions
        // with the others and they still outweigh the members' own text.
        const bool full = chunk.size() >= members_per_check || own >= member_bytes_per_check;
        const bool huge = chunk.size() >= 4096 || own >= (std::size_t{1} << 20);
        // Take a full chunk with 3000 bytes of own text and 50000 of definitions. A member whose
        // definitions are all taken has fresh 0, so it joins, and this goes on until own text
        // reaches 50000 or the chunk is huge. The test for an empty chunk lets an oversized member
        // start one, and keeps empty obligations from being written.
        if (!chunk.empty() && (huge || (full && (fresh == all || own >= shared)))) {
            write_members(prefix, chunk);
            chunk.clear();
            own = shared = 0;
            taken.clear();
            fresh = all;
        }
        chunk.push_back(&given[i]);
        shared += fresh;
        taken.insert(uses[i].second.begin(), uses[i].second.end());
        for (const std::string& f : given[i].formulas)
            own += f.size();
    }
    if (!chunk.empty())
        write_members(prefix, chunk);
}

void smt_writer::write_members(const std::string& prefix, const std::vector<const smt_member_t*>& members)
{
    if (members.size() == 1) {
        begin(prefix + members[0]->label);
        for (const std::string& f : members[0]->formulas)
            assert_that(f);
        end();
        return;
    }
    std::string labels;
    std::vector<std::string> cases;
    for (const smt_member_t* m : members) {
        labels += (labels.empty() ? "" : "; ") + m->label;
        cases.push_back(smt_and(m->formulas));
    }
    begin(prefix + "each of " + std::to_string(members.size()) + ": " + labels);
    comment("one case for each, the obligation holding when none has a solution");
    // The disjunction is unsat exactly when every member is, so one check covers the chunk; a sat
    // answer does not by itself tell which member has the solution.
    assert_that(smt_or(cases));
    end();
}

void smt_writer::end()
{
    assert(open_);
    open_ = false;
    // The definitions the obligation names, with those they name, in the
    // order they were registered (each names only earlier ones).
    std::vector<std::size_t> used = needed({body_});
    std::sort(used.begin(), used.end());
    out_ << title_;
    for (const std::size_t i : used)
        out_ << shared_[i].text << '\n';
    // The reset drops all declarations and the logic, which is why the next obligation prints its
    // definitions again.
    out_ << body_ << "(set-info :status " << (expect_sat_ ? "sat" : "unsat") << ")\n(check-sat)\n(reset)\n";
    title_.clear();
    body_.clear();
    ++counts_.obligations;
    counts_.expect_sat += expect_sat_ ? 1 : 0;
}

void smt_writer::poll() const
{
    // The function object is tested first, since calling an empty std::function throws.
    if (stop_ && stop_())
        throw smt_stopped();
}

std::string smt_int(__int128 v)
{
    if (v == 0)
        return "0";
    const bool negative = v < 0;
    std::string s;
    // The magnitude is taken in unsigned arithmetic, where negating the most negative value is
    // well defined. Digits come last first and are put in front: -12 yields 2, then 12, then (-
    // 12), as SMT-LIB has no negative numerals.
    for (unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v); u;
         u /= 10)
        s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    return negative ? "(- " + s + ")" : s;
}

namespace {

std::string nary(const char* op, const std::vector<std::string>& xs, const char* none)
{
    // The operators used here take two or more arguments, so a single one stands alone and an
    // empty list gives the neutral element: a choice among no cases is false, a conjunction of no
    // conditions is true.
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

std::string smt_sum(const std::vector<std::string>& terms)
{
    return nary("+", terms, "0");
}

std::string smt_scaled(__int128 factor, const std::string& term)
{
    if (factor == 0)
        return "0";
    if (factor == 1)
        return term;
    // The factor is written as a literal, which keeps the product linear as QF_LIA requires.
    return "(* " + smt_int(factor) + " " + term + ")";
}

std::string smt_and(const std::vector<std::string>& formulas)
{
    return nary("and", formulas, "true");
}

std::string smt_or(const std::vector<std::string>& formulas)
{
    return nary("or", formulas, "false");
}

std::string smt_not(const std::string& formula)
{
    return "(not " + formula + ")";
}

std::string smt_op(const char* op, const std::string& a, const std::string& b)
{
    return std::string("(") + op + " " + a + " " + b + ")";
}

std::string smt_call(const std::string& name, const std::vector<std::string>& args)
{
    // SMT-LIB applies a function without parameters by its bare name, not in parentheses.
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

std::string smt_quoted(const std::string& text)
{
    std::string out;
    // A doubled quote is SMT-LIB's escape inside a string, and names_in reads it the same way.
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out;
}
