// Antichains of backward states indexed by a covering graph of supports.
//
// `antichain_t` holds states of one shared state; each stored state hangs on
// the graph node of its support, so below/above queries walk only the nodes
// whose support can answer and check multiplicities on the states found
// there. Under the minimal policy (`case_insert`) no stored state lies below
// another; under the maximal policy (`max_case_insert`) none lies above
// another. The store itself does not check the policy: it follows from the
// insertion operations the caller uses.
//
// Invariants of one antichain: every state of `M` sits in the `elems` of
// exactly the node of its support and every pointer in an `elems` is in `M`;
// a node is in `G.nodes` exactly while its `elems` is not empty.
//
// `vec_antichain_t` routes every operation by the shared state of its
// argument to one antichain per shared state, created on first insertion;
// its table of antichains grows only up to the largest shared state
// inserted, so that an empty store (a temporary one, the upper set of a new
// root) costs nothing however many shared states the system has. It keeps running totals
// of stored states and graph nodes, so every change must go through it.
#pragma once

#include "core/bstate.h"
#include "core/vstate.h"

#include <cstddef>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

enum po_rel_t : std::uint32_t { neq_le = 0, eq = 1, neq_ge = 2, neq_nge_nle = 3 };

typedef std::unordered_set<BState const*, husher_p, eqstr_p> bstate_set_t; // by content
typedef std::set<BState const*, by_creation> bstate_ptr_set_t;             // in creation order

class antichain_t
{
public:
    enum order_t { less_eq = 0, greater_eq = 1 };

    struct insert_t {
        po_rel_t rel{};
        bstate_t state = nullptr;
        bstate_ptr_set_t affected;
    };

    // The covering graph: one node per distinct support plus two sentinels.
    struct CG_t {
        std::unordered_set<VState, VState_husher, VState_eqstr> nodes;
        std::unique_ptr<VState> bot;
        std::unique_ptr<VState> top;
        CG_t();
        // Takes over nodes and sentinels; the source is left an empty graph.
        CG_t(CG_t&& other);
        // Only an empty graph may be assigned; the target keeps its own graph.
        CG_t& operator=(const CG_t& rhs);
        // Drops every node and restores the single edge bot-top.
        void clear();
    };

    CG_t G;
    bstate_set_t M;
    bool owns_states = false;

private:
    // Numbers the graph walks of the queries, so that a walk reaches each
    // node once however many paths lead to it (nodes keep the number of the
    // last walk that reached them). Queries of one antichain therefore run
    // on one thread at a time, like its updates.
    mutable std::uint64_t walks = 0;
    // Calls `visit` on every stored state whose support lies below (above)
    // the support of s, node by node, until `visit` returns true; returns
    // whether it did.
    template <class Visit> bool walk(bstate_t s, order_t order, Visit visit) const;

public:

    explicit antichain_t(bool owns = false);
    antichain_t(antichain_t&& other);
    // Defined only for a source with an empty graph: copies `M`, keeps `G`.
    antichain_t& operator=(const antichain_t& rhs);
    ~antichain_t();

    bool manages(bstate_t s) const;
    const bstate_set_t& M_cref() const { return M; }
    static VState decompose(bstate_t s);

    bstate_ptr_set_t LGE(bstate_t s, order_t order) const;
    // Whether LGE(s, order) would be non-empty; stops at the first state.
    bool any_LGE(bstate_t s, order_t order) const;
    po_rel_t relation(bstate_t s) const;
    insert_t case_insert(bstate_t s);
    std::pair<bstate_t, bool> insert(bstate_t s);
    insert_t max_case_insert(bstate_t s);
    std::pair<bstate_t, bool> max_insert(bstate_t s);
    bstate_ptr_set_t insert_neq_le(bstate_t s);
    void insert_incomparable(bstate_t s);
    void erase(bstate_t s);
    void clear();

    // Hangs s on the node of its support (creating and linking the node when
    // needed) and adds it to `M`; the caller has evicted what must go.
    void integrate(bstate_t s);
};

class vec_antichain_t
{
public:
    std::vector<std::unique_ptr<antichain_t>> sets; // by shared state, grown on first insertion
    bool owns_states = false;

    explicit vec_antichain_t(bool owns = false);
    // Takes over the antichains and totals; the source is left empty.
    vec_antichain_t(vec_antichain_t&& other) noexcept;
    ~vec_antichain_t() = default;

    bool manages(bstate_t s) const;
    const bstate_set_t& M_cref(unsigned shared) const;
    std::size_t size() const { return stored_; }
    std::size_t graph_size() const { return nodes_; }
    static VState decompose(bstate_t s) { return antichain_t::decompose(s); }

    bstate_ptr_set_t LGE(bstate_t s, antichain_t::order_t order) const;
    po_rel_t relation(bstate_t s) const;
    antichain_t::insert_t case_insert(bstate_t s);
    std::pair<bstate_t, bool> insert(bstate_t s);
    antichain_t::insert_t max_case_insert(bstate_t s);
    std::pair<bstate_t, bool> max_insert(bstate_t s);
    bstate_ptr_set_t insert_neq_le(bstate_t s);
    void insert_incomparable(bstate_t s);
    void erase(bstate_t s);
    void clear();

    // The antichain of a shared state, or null when none was created yet.
    const antichain_t* find(unsigned shared) const { return shared < sets.size() ? sets[shared].get() : nullptr; }

private:
    class totals_guard;
    antichain_t& at(unsigned shared);
    std::size_t stored_ = 0; // running total of stored states
    std::size_t nodes_ = 0;  // running total of covering-graph nodes
};
