// Runs an SMT solver on a file that kestrel-check --smtlib wrote and reads
// its answers: each obligation's echo ("obligation K (holds when unsat|sat):
// NAME", cvc5 prints it in quotes) is followed by the solver's answer.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace smt_solvers {

struct solver_t {
    const char* name;
    const char* command; // the solver and its options, the file follows
};

// Each runs the file as it is written.
inline const solver_t all[] = {{"z3", "z3"}, {"cvc5", "cvc5"}};

inline bool installed(const solver_t& s)
{
    return std::system(("command -v " + std::string(s.name) + " > /dev/null 2>&1").c_str()) == 0;
}

// The first obligation the solver answers otherwise than it holds (or a
// count of answers other than the file's check-sat commands); "" when
// every obligation holds.
inline std::string contrary(const solver_t& s, const std::filesystem::path& file)
{
    const std::filesystem::path answers = file.string() + "." + s.name;
    std::system((std::string(s.command) + " '" + file.string() + "' > '" + answers.string() + "' 2>&1").c_str());
    std::size_t asked = 0, answered = 0;
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            asked += line == "(check-sat)";
    }
    std::ifstream in(answers);
    std::string expected, name;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '"')
            line = line.substr(1, line.size() - 2);
        if (line.rfind("obligation ", 0) == 0) {
            if (!expected.empty())
                return name + ": no answer";
            const std::size_t at = line.find("(holds when ");
            expected = line.substr(at + 12, line.find(')', at) - at - 12);
            name = line;
            continue;
        }
        if (line.empty())
            continue;
        if (line != expected)
            return name + ": " + line;
        expected.clear();
        ++answered;
    }
    if (!expected.empty())
        return name + ": no answer";
    return answered == asked ? "" : std::to_string(answered) + " answers to " + std::to_string(asked) + " obligations";
}

} // namespace smt_solvers
