// Terms of a thread transition system's states for the SMT-LIB obligations
// (tts_obligations.h): a global state is its shared state, fixed in each
// obligation, and one Int term per local, its number of threads. A
// transition is stated as it fires (check/witness_check.h's
// apply_transition): a thread move takes one thread from l1 to l2, a spawn
// adds one in l2 beside the one in l1, a broadcast moves every thread of l1
// to l2.
//
// Invariant of closure_funs: one define-fun per shared state and tag, over
// the locals its states name, registered with the writer before any call.
#pragma once

#include "check/tts_system.h"
#include "check/witness.h"
#include "smtlib/smt_writer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tts_terms {

typedef std::map<unsigned, std::uint64_t> counts_t;   // threads per local, sparse
typedef std::function<std::string(unsigned)> terms_t; // a state's thread count per local, as a term

counts_t counts_of(const thread_counts& locals);
std::uint64_t count_at(const counts_t& c, unsigned l);
std::string num(std::uint64_t v);
// n<l>: the shared variables of the state an obligation is about.
std::string n_var(unsigned l);

// The threads in local l after t fires in a state with counts c.
std::string after(const tts_transition_t& t, unsigned l, const terms_t& c);
terms_t after_terms(const tts_transition_t& t, const terms_t& c);
// t may fire (its shared state is fixed by the caller).
std::string enabled(const tts_transition_t& t, const terms_t& c);
// An initial state (the initial shared state fixed by the caller): any
// number of threads, one when single, in the initial local, none elsewhere.
std::string initial(const witness_problem_t& p, const std::set<unsigned>& universe, const terms_t& c);
std::string transition_name(const tts_transition_t& t);

// Every local that the problem, the transitions or the witness name: the
// variables of the obligations (every other local holds no thread in any
// run and in no state the witness names).
std::set<unsigned> universe_of(const tts_system_t& sys, const witness_t& w);

// A closure of states by shared state, one define-fun each over the locals
// it constrains: upward (a basis) or downward (an invariant).
class closure_funs
{
public:
    void define_up(smt_writer& w, const std::string& tag, const std::vector<const global_state_t*>& states);
    void define_down(smt_writer& w, const std::string& tag, const std::vector<omega_state_t>& states,
                     const std::set<unsigned>& universe);

    bool any_at(unsigned shared) const { return funs_.count(shared) != 0; }
    // Whether the state at `shared` with counts c lies in the closure.
    std::string holds(unsigned shared, const terms_t& c) const;

private:
    struct fun_t {
        std::string name;
        std::vector<unsigned> params;
    };
    void define(smt_writer& w, const std::string& tag, unsigned shared, const std::vector<unsigned>& params,
                const std::string& body);

    std::map<unsigned, fun_t> funs_;
};

} // namespace tts_terms
