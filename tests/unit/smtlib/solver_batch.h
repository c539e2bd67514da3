// Decides the exported obligations of many witnesses with few solver runs:
// the exports are joined into batch files, each export announced by an
// echo "export N" (every obligation stands alone between set-logic and
// reset, so the joined file is the exports one after the other), and z3 and
// cvc5 each run once per batch, side by side. The (set-info :status ...)
// lines are left out of the batch files, since cvc5 stops at the first
// answer that contradicts one; each obligation's echo still names the
// answer that means it holds, and that is what the answers are compared
// with. Running single files as written, status lines and exit statuses
// included, is smt_solvers::contrary's and the named cases' part.
#pragma once

#include "smt_solvers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace solver_batch {

// What one solver answered for one export.
struct answer_t {
    std::size_t answered = 0; // answers as the obligation's echo names them
    std::string contrary;     // the first other answer, or the reason no answer came
};

// Per export, per solver (in the order of smt_solvers::all).
typedef std::vector<std::vector<answer_t>> answers_t;

inline std::size_t obligations_of(const std::string& smt)
{
    std::size_t n = 0;
    for (std::size_t at = smt.find("(check-sat)"); at != std::string::npos; at = smt.find("(check-sat)", at + 1))
        ++n;
    return n;
}

inline std::string without_status(const std::string& smt)
{
    std::string out;
    out.reserve(smt.size());
    for (std::size_t at = 0; at < smt.size();) {
        std::size_t end = smt.find('\n', at);
        end = end == std::string::npos ? smt.size() : end + 1;
        if (smt.compare(at, 18, "(set-info :status ") != 0)
            out.append(smt, at, end - at);
        at = end;
    }
    return out;
}

// Reads one solver's output of a batch whose exports start at `first`.
inline void read_answers(const std::filesystem::path& file, std::size_t first, std::size_t solver, answers_t& out)
{
    std::ifstream in(file);
    std::size_t current = out.size();
    std::string expected, name;
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        if (line.empty())
            continue;
        if (line.rfind("export ", 0) == 0) {
            current = first + std::stoul(line.substr(7));
            expected.clear();
            continue;
        }
        answer_t* a = current < out.size() ? &out[current][solver] : nullptr;
        if (line.rfind("obligation ", 0) == 0) {
            if (a && !expected.empty() && a->contrary.empty())
                a->contrary = name + ": no answer";
            const std::size_t at = line.find("(holds when ");
            expected = at == std::string::npos ? "?" : line.substr(at + 12, line.find(')', at) - at - 12);
            name = line;
            continue;
        }
        if (!a)
            continue;
        if (line == expected)
            ++a->answered;
        else if (a->contrary.empty())
            a->contrary = name + ": " + line;
        expected.clear();
    }
}

// Runs both solvers on the exports, `per_batch` of them to a file in `dir`.
inline answers_t decide_all(const std::vector<std::string>& exports, const std::filesystem::path& dir,
                            std::size_t per_batch = 400)
{
    answers_t out(exports.size(), std::vector<answer_t>(std::size(smt_solvers::all)));
    for (std::size_t first = 0; first < exports.size(); first += per_batch) {
        const std::size_t last = std::min(exports.size(), first + per_batch);
        const std::filesystem::path batch = dir / "batch.smt2";
        {
            std::ofstream f(batch);
            for (std::size_t i = first; i < last; ++i)
                f << "(echo \"export " << i - first << "\")\n" << without_status(exports[i]);
        }
        std::string cmd;
        for (std::size_t s = 0; s < std::size(smt_solvers::all); ++s)
            cmd += std::string(smt_solvers::all[s].command) + " '" + batch.string() + "' > '" + batch.string() + "." +
                   smt_solvers::all[s].name + "' 2>&1 & ";
        std::system((cmd + "wait").c_str());
        for (std::size_t s = 0; s < std::size(smt_solvers::all); ++s)
            read_answers(batch.string() + "." + smt_solvers::all[s].name, first, s, out);
    }
    for (std::size_t i = 0; i < exports.size(); ++i)
        for (answer_t& a : out[i])
            if (a.contrary.empty() && a.answered != obligations_of(exports[i]))
                a.contrary = std::to_string(a.answered) + " answers to " + std::to_string(obligations_of(exports[i])) +
                             " obligations";
    return out;
}

} // namespace solver_batch
