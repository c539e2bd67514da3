/*
 * Implements the content of a backward state (parsing, ordering, hashing, printing) and the
 * lifetime of its search records. The order compares kinds first, then shared states and locals,
 * while equality and hashing leave the kind out. The records are separate heap objects that a bare
 * state lacks, so code that reads them either tests the pointer or requires an allocated state.
 */
#include "core/bstate.h"

#include "core/hash.h"
#include "core/ostate.h"
#include "core/types.h"

#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>
#include <cassert>
#include <ostream>
#include <stdexcept>
#include <vector>

std::size_t BState::S = 0;
std::size_t BState::L = 0;

BState::BState(unsigned shared_state, bool with_node, type_t kind) : type(kind), shared(shared_state)
{
    if (with_node)
        allocate();
}

BState::BState(const std::string& text, bool with_node)
{
    // The separator drops empty fields, so empty text yields no parts and gives an `invalid`
    // state, while "1|" yields one part and throws. "1|0,1,1" becomes shared state 1 with one
    // thread in local 0 and two in local 1.
    typedef boost::tokenizer<boost::char_separator<char>> tokens_t;
    const tokens_t fields(text, boost::char_separator<char>("|"));
    std::vector<std::string> parts(fields.begin(), fields.end());
    if (parts.empty()) {
        type = invalid;
        shared = 0;
    } else {
        try {
            shared = boost::lexical_cast<unsigned>(parts[0]);
            if (parts.size() < 2)
                throw std::invalid_argument("missing locals");
            const tokens_t locals(parts[1], boost::char_separator<char>(","));
            for (const auto& l : locals)
                local.add(boost::lexical_cast<unsigned>(l));
        } catch (...) {
            throw std::runtime_error("invalid state string: " + text);
        }
        type = def;
    }
    // Allocation comes after parsing because a constructor that throws never runs the destructor,
    // and records made earlier would leak.
    if (with_node)
        allocate();
}

BState::BState(const BState& other) : type(other.type), shared(other.shared), local(other.local) {}

BState::BState(BState&& other) noexcept
    : type(other.type), shared(other.shared), local(std::move(other.local)), nb(other.nb), bl(other.bl), us(other.us),
      fl(other.fl)
{
    // The source must give up its pointers, or both destructors would delete the same records.
    other.nb = nullptr;
    other.bl = nullptr;
    other.us = nullptr;
    other.fl = 0;
}

BState::~BState()
{
    // The upper set goes first, since the test for a root reads `nb`. A state that is not a root
    // leaves `us` alone.
    if (us && nb && nb->is_source)
        delete_upper_set(us);
    delete nb;
    // The marker is not the address of an object, so it must never reach delete; a null `bl` is
    // harmless there.
    if (bl != new_marker())
        delete bl;
}

void BState::allocate() const
{
    nb = new neighborhood_t;
    bl = new blocking_t;
}

bool BState::operator<=(BState const& o) const
{
    // Tested before the opposite cases so that bot <= bot and top <= top hold.
    if (type == bot || o.type == top)
        return true;
    if (type == top || o.type == bot)
        return false;
    return shared == o.shared && local <= o.local;
}

bool BState::operator<=(OState const& o) const
{
    if (shared != o.shared)
        return false;
    // The threads of every local of this state must be matched: by an omega
    // local of o, or by as many bounded threads in o.
    auto b = o.bounded.begin(), be = o.bounded.end();
    auto u = o.unbounded.begin(), ue = o.unbounded.end();
    // A single merge pass: the iterators only move forward, which relies on all three sequences
    // being in ascending order of local. Two threads in local 0 are matched by a bounded count of
    // 3 there, but not by a count of 1. Locals that occur only in o are skipped.
    for (const local_count_t& x : local) {
        while (u != ue && *u < x.local)
            ++u;
        while (b != be && b->local < x.local)
            ++b;
        const bool omega = u != ue && *u == x.local;
        const bool bounded = b != be && b->local == x.local;
        if (omega && bounded)
            return false;
        if (!omega && (!bounded || b->count < x.count))
            return false;
    }
    return true;
}

bool BState::operator==(BState const& o) const
{
    return shared == o.shared && local == o.local;
}

bool BState::consistent(check_t c) const
{
    if (S == 0)
        return false;
    if (shared >= S && shared != 0xFFFFFFFFu)
        return false;
    for (const local_count_t& e : local)
        if (e.local >= L || e.count == 0)
            return false;
    // Bare states may be checked up to here. The full check dereferences `nb` and `bl`, so it
    // needs allocated records and not the new-state marker.
    if (c == basic)
        return true;
    if (type > top || nb->status > pending)
        return false;
    for (BState const* f : bl->blocks) {
        assert(f != 0);
        (void)f;
    }
    return true;
}

std::ostream& BState::operator<<(std::ostream& os) const
{
    if (!has_buffer(os))
        return os;
    switch (type) {
    case top:
        return os << "top";
    case bot:
        return os << "bot";
    case invalid:
        return os;
    case def:
        break;
    }
    os << shared;
    const char* sep = "|";
    // Writes one entry per thread, so a count of 2 appears twice, as in "1|0,1,1".
    local.for_each_thread([&](unsigned l) {
        os << sep << l;
        sep = ",";
    });
    return os;
}

std::ostream& operator<<(std::ostream& os, BState const& s) { return s.operator<<(os); }

std::string BState::id_str() const
{
    // The state 1|0,1,1 at depth 2 becomes "s1l0l1l1_d2"; a bare state gets depth 0.
    std::string text = "s" + std::to_string(shared);
    local.for_each_thread([&](unsigned l) { text += "l" + std::to_string(l); });
    return text + "_d" + std::to_string(nb ? nb->depth : 0);
}

std::string BState::str_latex() const
{
    std::string entries;
    for (const local_count_t& e : local) {
        if (!entries.empty())
            entries += ",";
        // Uses counts instead of repeated threads: 1|0,1,1 gives the entries "0^1,1^2".
        entries += std::to_string(e.local) + "^" + std::to_string(e.count);
    }
    const char* macro = (nb && nb->is_source) ? "\\graphqconf" : "\\graphconf";
    return std::string("$") + macro + "{" + std::to_string(shared) + "}{" + entries + "}$";
}

std::uint64_t hash_value(BState const& s)
{
    return hash_locals(hash_seed(s.shared), s.local);
}
