// Backward states: a shared state and a multiset of locals (held as counts,
// local_counts.h), standing for the upward-closed set of global states with
// at least these threads; plus the bookkeeping of the backward search (search tree,
// blocking graph, the upper set of a tree root and a one-shot relation tag).
//
// Invariants: `local` keeps the invariant of local_counts; `nb` and `bl` are owned
// (`bl` may hold the new-state marker, which is never dereferenced); `us` is
// owned only by a root (`nb->is_source`). Comparison and hashing look at
// `shared` and `local` only.
#pragma once

#include "core/creation.h"
#include "core/local_counts.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

class OState;
class vec_antichain_t;

// Deletes a root's upper set. Defined in antichain.cpp, where the type is
// complete, so that this unit needs only the declaration above: the upper
// set holds backward states, and a state owns its upper set.
void delete_upper_set(vec_antichain_t* us) noexcept;

class BState
{
public:
    static std::size_t S; // number of shared states, set by the reader
    static std::size_t L; // number of local states, set by the reader

    enum type_t : std::uint32_t { bot = 0, def = 1, top = 2, invalid = 3 };
    enum status_t : std::uint32_t { undef = 0, blocked = 1, processed_blocked = 2, processed = 3, pending = 4 };
    enum check_t { basic = 0, full = 1 };

    typedef local_counts local_t;
    // By identity, iterated in creation order (see creation.h).
    typedef std::set<BState const*, by_creation> ptr_set_t;

    struct neighborhood_t {
        bool is_source = false;      // root of a backward search tree; owns `us`
        BState const* src = nullptr; // root of the tree this state belongs to
        ptr_set_t suc;               // states this state is a predecessor of
        ptr_set_t pre;               // kept predecessors of this state
        status_t status = undef;
        bool sleeping = false; // root not yet needed for the current target
        unsigned depth = 0;    // distance from the root
    };

    struct blocking_t {
        ptr_set_t blocked_by; // smaller states that make this one non-minimal
        ptr_set_t blocks;     // larger states this one makes non-minimal
    };

    // Marks a predecessor that no store held an equal state of.
    static blocking_t* new_marker() { return reinterpret_cast<blocking_t*>(~std::uintptr_t(0)); }

    creation_id_t id; // creation order: the tie-break of every pointer-keyed set
    type_t type = def;
    unsigned shared = 0;
    local_t local;
    mutable neighborhood_t* nb = nullptr;
    mutable blocking_t* bl = nullptr;
    mutable vec_antichain_t* us = nullptr; // upper set of a tree root
    mutable int fl = 0;                    // 0 or 1 + relation to the root's upper set

    BState(unsigned shared_state, bool with_node, type_t kind = def);
    template <class It>
    BState(unsigned shared_state, It first, It last, bool with_node, BState const* parent = nullptr, type_t kind = def)
        : type(kind), shared(shared_state), local(first, last)
    {
        if (with_node) {
            allocate();
            nb->src = parent;
        }
    }
    BState(unsigned shared_state, local_t locals, bool with_node, type_t kind = def)
        : type(kind), shared(shared_state), local(std::move(locals))
    {
        if (with_node)
            allocate();
    }
    BState(const std::string& text, bool with_node); // parses "1|0,1,1"
    // Copies are bare: they take the content (kind, shared state, locals) and
    // none of the bookkeeping. Moves take everything.
    BState(const BState& other);
    BState(BState&& other) noexcept;
    BState& operator=(const BState&) = delete;
    ~BState();

    // Gives a bare state fresh search-tree and blocking records.
    void allocate() const;

    std::size_t size() const { return local.size(); } // threads
    bool operator<=(BState const& o) const;
    bool operator<=(OState const& o) const;
    bool operator==(BState const& o) const;
    bool consistent(check_t c = basic) const;

    std::ostream& operator<<(std::ostream& os) const;
    std::string id_str() const;
    std::string str_latex() const;
};

typedef BState const* bstate_t;

std::ostream& operator<<(std::ostream& os, BState const& s);

std::uint64_t hash_value(BState const& s);

struct husher {
    std::size_t operator()(BState const& s) const { return hash_value(s); }
};
struct husher_p {
    std::size_t operator()(BState const* s) const { return hash_value(*s); }
};
struct eqstr {
    bool operator()(BState const& a, BState const& b) const { return a == b; }
};
struct eqstr_p {
    bool operator()(BState const* a, BState const* b) const { return *a == *b; }
};
