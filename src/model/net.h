// The thread transition system: thread states, transitions and the problem
// instance `Net` with every index the engines consult. There is one `net` in
// the process; the reader fills it, the set-up completes it, and afterwards
// all threads only read it, except the kept-shared-state cache, which has a
// lock of its own until it is settled for every shared state.
//
// Invariants after reading: every stored transition has its shared states
// below BState::S and its locals below BState::L, and is held once in
// `transitions`, once in the successor index of its kind (`thread_succ` or
// `bcast_by_source_shared`), once in `trans_by_target_shared` and counted
// in `shared_degrees`. Only the indexes the searches look up are kept, each
// in flat arrays: on a large net every further copy of the transitions, or
// a tree node per entry, costs as much memory as the searches themselves.
// Shared states key the indexes in full, so nets of any size work.
#pragma once

#include "core/bstate.h"
#include "core/ostate.h"
#include "model/shared_index.h"
#include "spec/stop_poll.h"

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct Thread_State {
    std::uint32_t shared = 0;
    std::uint32_t local = 0;

    bool operator==(const Thread_State& o) const { return shared == o.shared && local == o.local; }
    bool operator!=(const Thread_State& o) const { return !(*this == o); }
    bool operator<(const Thread_State& o) const
    {
        return shared < o.shared || (shared == o.shared && local < o.local);
    }
    std::uint32_t unique_id(std::uint32_t /*S*/, std::uint32_t L) const { return shared * L + local; }
};

struct Thread_State_hash {
    std::size_t operator()(const Thread_State& t) const { return (std::size_t(t.shared) << 32) ^ t.local; }
};

// Writes "shared local"; nothing on a silenced channel.
std::ostream& operator<<(std::ostream& os, const Thread_State& t);

enum trans_type : int { thread_transition = 0, broadcast_transition = 1, spawn_transition = 2 };
enum trans_dir_t : int { dir_unset = 0, horizontal = 1, non_horizontal = 2 };

// "->", "~>" or "+>".
const char* separator_text(trans_type type);

struct Transition {
    Thread_State source;
    Thread_State target;
    trans_type type = thread_transition;
    std::int32_t id = -1;
    trans_dir_t dir = dir_unset;

    bool operator<(const Transition& o) const
    {
        if (source != o.source)
            return source < o.source;
        if (target != o.target)
            return target < o.target;
        return static_cast<int>(type) < static_cast<int>(o.type);
    }
    bool operator==(const Transition& o) const
    {
        return source == o.source && target == o.target && type == o.type;
    }
};

// One move out of a shared state, as the forward search looks it up: the
// local the moving thread (or every thread, for a broadcast) leaves and the
// thread state it enters. Ordered by local, then target.
struct succ_t {
    unsigned local = 0;
    Thread_State target;

    bool operator==(const succ_t& o) const { return local == o.local && target == o.target; }
    bool operator<(const succ_t& o) const { return local < o.local || (local == o.local && target < o.target); }
};

// How many transitions stay in one shared state (horizontal ones), leave it
// and enter it (the non-horizontal ones).
struct shared_degree_t {
    unsigned horizontal = 0;
    unsigned out = 0;
    unsigned in = 0;
};

// Everything one problem puts into the net: the transitions with every index
// over them, the problem instance (file, initial state, target) and the
// kept-shared-state cache. Assigning a fresh one empties a net in one step.
struct net_data_t {
    // The moves out of one shared state, ascending by local, then target.
    typedef shared_index_t<succ_t>::group_t succ_group_t;

    std::deque<Transition> transitions; // in reading order, with `id` and `dir`
    // The indexes the searches look up, built by `index_transitions` from
    // `transitions`: thread and broadcast moves by source shared state, and
    // every transition by target shared state (with `dir_unset`).
    shared_index_t<succ_t> thread_succ;
    shared_index_t<succ_t> bcast_by_source_shared;
    shared_index_t<Transition> trans_by_target_shared;
    std::size_t indexed_transitions = 0; // how many of `transitions` the indexes hold
    // Per shared state that a transition names, ascending: its degrees.
    std::vector<std::pair<unsigned, shared_degree_t>> shared_degrees;
    std::string filename;
    OState init{0xFFFFFFFFu};
    OState target_fw{0xFFFFFFFFu};
    unsigned init_local = 0;
    unsigned spawn_local = 0;
    std::unique_ptr<BState> target; // the backward search's target, owned by the net
    bool check_target = false;
    bool has_spawns = false;
    // What the reader found where the header should be, for the message on
    // invalid dimensions ("the file is empty", ...); empty for two numbers.
    std::string header_note;
    std::unordered_map<unsigned, bool> shared_kept; // `kept` answers before `settle_kept`
    std::vector<char> kept_table;                   // per shared state, once settled
};

class Net : public net_data_t
{
public:
    struct net_stats_t {
        std::uint32_t S = 0;
        std::uint32_t L = 0;
        std::uint32_t transitions = 0;
        std::map<trans_type, unsigned> by_type;
        std::map<trans_dir_t, unsigned> by_dir;
        std::uint32_t disconnected = 0;
        std::uint32_t max_indegree = 0;
        std::uint32_t max_outdegree = 0;
        std::uint32_t max_degree = 0;
    };

    // Empties the net (target included) and zeroes the state-space
    // dimensions (BState::S/L, OState::S/L), as for a freshly constructed
    // net. Used between problems in one process (tests).
    void reset();

    // Reads a .tts file into this net (see reader.cpp).
    void read_net_from_file(const std::string& path);
    net_stats_t get_net_stats() const;

    // Stores a thread or broadcast transition with the next running number.
    // The searches see it once `index_transitions` has run.
    void store_transition(Thread_State from, Thread_State to, trans_type type);
    // Stores a spawn transition as two thread transitions through a fresh,
    // pass-through shared state (BState::S grows by one); `spawn_local` is
    // the pool of not-yet-created threads.
    void store_spawn(Thread_State from, Thread_State to);

    // Builds the indexes the searches look up from `transitions`. The
    // readers call it when they are done; a net built by hand calls it
    // after its last transition. Throws work_stopped_t (spec/stop_poll.h)
    // when the run must stop meanwhile (run_must_stop), and so does
    // `settle_kept`.
    void index_transitions();
    // Whether the indexes hold every stored transition.
    bool indexed() const { return indexed_transitions == transitions.size(); }
    // The degrees of a shared state (all 0 when no transition names it).
    shared_degree_t degree_of(unsigned shared) const;

    // Whether the searches store states with this shared state: every shared
    // state but the pass-through points with exactly one way in, one way
    // out, no horizontal move, and neither initial nor target. Cached; read
    // without a lock once `settle_kept` has run.
    bool kept(unsigned shared);
    // Decides `kept` for every shared state at once. Call when the target
    // and the initial state are set, before the engines start: both engines
    // ask for every state they make, and would otherwise contend for the
    // cache's lock.
    void settle_kept();
    // The shared states that are not kept, ascending (after `settle_kept`).
    std::vector<unsigned> pass_through_shared();

private:
    void count_degrees(stop_poll_t& poll);
    bool compute_kept(unsigned shared) const;
    std::mutex kept_mutex_; // guards `shared_kept`
};

extern Net net;
