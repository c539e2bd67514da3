// The projection store and its hand-over list.
//
// `lowerset_vec` keeps, per shared state, every k-projection (a multiset of
// 1 to k locals, as a `cmb_node` without links) of the forward states stored
// so far, without duplicates: the k-cover found so far, a set that only
// grows. The set of a shared state is created on first use, and the table
// of sets grows only up to the largest shared state used, so that nets with
// many shared states pay only for the ones the search reaches. The
// store owns its nodes and never changes or frees one until it is cleared
// or destroyed, so pointers to them stay valid for the whole run.
//
// `mu_list` hands new projections from the forward search (producer) to the
// backward search (consumer). Every access to `list` happens under `mutex`:
// the producer appends whole batches, the consumer takes everything at once
// by swapping in a fresh list. Entries arrive in the order they were found
// and no entry occurs twice (only projections new to the store are
// published).
#pragma once

#include "core/cmb_node.h"

#include <boost/thread/mutex.hpp>

#include <cstddef>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class OState;

class mu_list
{
public:
    typedef std::pair<unsigned, cmb_node const*> entry_t; // shared state, projection
    typedef std::list<entry_t> list_t;

    std::unique_ptr<list_t> list;
    boost::mutex mutex;

    mu_list() : list(std::make_unique<list_t>()) {}
    mu_list(const mu_list&) = delete;
    mu_list& operator=(const mu_list&) = delete;

    // Producer: moves the whole batch to the end of the list under the lock.
    void append(list_t& batch);
    // Consumer: takes every entry at once, leaving an empty list behind.
    std::unique_ptr<list_t> take_all();
    bool empty();
};

// The hand-over list of a run.
extern mu_list shared_cmb_deque;

class lowerset_vec
{
public:
    unsigned k;
    unsigned shared_count;                             // the shared states it may hold
    std::vector<std::unique_ptr<cmb_node_set_t>> sets; // per shared state, created on first use

    lowerset_vec(unsigned bound, unsigned shared_states);
    lowerset_vec(const lowerset_vec&) = delete;
    lowerset_vec& operator=(const lowerset_vec&) = delete;
    ~lowerset_vec();

    // Number of stored projections over all shared states.
    std::size_t size() const { return total; }
    // Frees every node and set; k and the number of shared states stay.
    void clear();
    // The projections of a shared state, or null while it has none.
    const cmb_node_set_t* find(unsigned shared) const;

    // Stores the projections of s of sizes 1 to `bound` (-1: the store's own
    // k; each omega local stands for that many threads) and returns how many were
    // new. With `publish` the new ones are appended to `out` as one batch,
    // taking its lock once. `stored`, when given, is a state whose every
    // projection of that bound is in the store already: when it has the
    // shared state of s, the projections of s that are also its own are not
    // looked up (with a bound of at most two; nearly all of a successor's
    // projections are its source's).
    unsigned project_and_insert(const OState& s, mu_list& out, bool publish, int bound = -1,
                                const OState* stored = nullptr);

private:
    std::size_t total = 0;
};
