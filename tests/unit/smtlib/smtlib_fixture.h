// The fixture of the SMT-LIB tests (smtlib_solvers_test.cpp, the sweeps,
// and smtlib_named_cases_test.cpp): a scratch folder per test process, the
// solvers asked about written obligations, and the counts of what was seen
// and refuted, and kestrel's witness for a problem. Skips the test when z3
// or cvc5 is missing.
#pragma once

#include "check/witness.h"
#include "smt_solvers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace smtlib_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p)
{
    std::ifstream in(p);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

class SmtlibSolvers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const smt_solvers::solver_t& s : smt_solvers::all)
            if (!smt_solvers::installed(s))
                GTEST_SKIP() << s.name << " is not installed (scripts/install-deps.sh installs it)";
        dir_ = fs::temp_directory_path() / ("kestrel_smtlib_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // Writes the obligations with `write` and asks both solvers; "" when
    // both answer every one as it holds, else the first contrary answer,
    // with the solver's name. `both` says whether the two agree on holding.
    std::string decide(const std::function<void(std::ostream&)>& write, bool& both)
    {
        const fs::path file = dir_ / "obligations.smt2";
        {
            std::ofstream out(file);
            write(out);
        }
        std::string first;
        std::size_t holding = 0;
        for (const smt_solvers::solver_t& s : smt_solvers::all) {
            const std::string why = smt_solvers::contrary(s, file);
            holding += why.empty();
            if (!why.empty() && first.empty())
                first = std::string(s.name) + ": " + why;
        }
        both = holding == 0 || holding == std::size(smt_solvers::all);
        return first;
    }

    // A tampered witness: the solvers must refute it exactly when the
    // checker does. Counts the refuted ones per kind.
    void expect_refuted_iff_rejected(const std::string& kind, const std::string& rejected,
                                     const std::function<void(std::ostream&)>& write, const std::string& context)
    {
        bool both = false;
        const std::string contrary = decide(write, both);
        EXPECT_TRUE(both) << kind << ": the solvers disagree: " << contrary << "\n" << context;
        if (rejected.empty()) {
            EXPECT_EQ(contrary, "") << kind << ": the checker accepts the tampered witness\n" << context;
            return;
        }
        EXPECT_NE(contrary, "") << kind << ": the solvers accept a witness the checker rejects (" << rejected
                                << ")\n"
                                << context;
        ++refuted_[kind];
    }

    // Prints the witnesses seen and the tampered ones refuted per kind; in
    // the full sweep every one of `kinds` must have been seen, and tampered
    // into a refuted one.
    void report_kinds(const char* what, std::initializer_list<const char*> kinds, bool full)
    {
        std::cout << "[ smtlib ] " << what << ":";
        for (const auto& [kind, n] : seen_)
            std::cout << " " << kind << " " << n;
        std::cout << "; refuted tampered:";
        for (const auto& [kind, n] : refuted_)
            std::cout << " " << kind << " " << n;
        std::cout << std::endl;
        if (!full)
            return;
        for (const char* kind : kinds) {
            EXPECT_GT(seen_[kind], 0u) << kind;
            bool refuted = false;
            for (const auto& [tampered, n] : refuted_)
                refuted = refuted || (tampered.rfind(kind, 0) == 0 && n > 0);
            EXPECT_TRUE(refuted) << "no tampered " << kind << " was refuted";
        }
    }

    fs::path dir_;
    std::map<std::string, unsigned> seen_, refuted_;
};

// The kestrel binary's witness for one problem; "" when the run ends
// without a verdict ("NO VERDICT: ...", e.g. a forward search alone that
// does not end within the time limit), and its last line when it ends
// otherwise without a witness.
inline std::string kestrel_witness(const fs::path& dir, const fs::path& model, const std::string& options)
{
    const fs::path w = dir / "witness.txt", out = dir / "out.txt";
    fs::remove(w);
    const std::string cmd = std::string(KESTREL_BINARY) + " --quiet -t 5 --witness '" + w.string() + "' " + options +
                            " '" + model.string() + "' > '" + out.string() + "' 2>&1";
    std::system(cmd.c_str());
    if (fs::exists(w))
        return read_file(w);
    const std::string said = read_file(out);
    return said.find("NO VERDICT: ") != std::string::npos ? "" : "no witness: " + said;
}

inline witness_t parse_witness(const std::string& text)
{
    std::istringstream in(text);
    return read_witness(in);
}

} // namespace smtlib_test
