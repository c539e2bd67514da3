/*
 * Implements the forward state: console input, the covering order, the well-formedness check, text
 * forms, expansion of omega locals and the content hash. Comparison and printing walk the bounded
 * and omega parts in ascending order, so equal contents give equal text and hashes. The check
 * depends on the static sizes S and L, which stay zero until they are set from outside, whereas
 * comparing and hashing need neither.
 */
#include "core/ostate.h"

#include "core/combination.h"
#include "core/hash.h"
#include "core/types.h"

#include <boost/lexical_cast.hpp>
#include <boost/tokenizer.hpp>
#include <iostream>
#include <sstream>

std::size_t OState::S = 0;
std::size_t OState::L = 0;

OState::OState(unsigned shared_state) : shared(shared_state) {}

namespace {

// Splits a comma-separated word into unsigned locals, each passed to
// `put`; empty pieces are dropped.
template <class Put> void read_locals(const std::string& word, Put put)
{
    // The word "none" gives no locals. Otherwise "1,,2" yields 1 and 2, and a piece that is not a
    // number makes lexical_cast throw.
    if (word == "none")
        return;
    boost::char_separator<char> sep(",");
    boost::tokenizer<boost::char_separator<char>> tokens(word, sep);
    for (const auto& t : tokens)
        put(boost::lexical_cast<unsigned>(t));
}

} // namespace

OState::OState(std::istream& in)
{
    std::cout << "Enter shared initial: ";
    in >> shared;
    std::string word;
    std::cout << "Enter bounded locals (comma sep.) or 'none': ";
    in >> word;
    read_locals(word, [&](unsigned l) { bounded.add(l); });
    // If the stream is already at its end, the next read leaves the word untouched; without this
    // clear the bounded locals would be read again as omegas.
    word.clear();
    std::cout << "Enter unbounded locals (comma sep.) or 'none': ";
    in >> word;
    read_locals(word, [&](unsigned l) { unbounded.insert(l); });
}

// Moves the two thread containers and copies the bookkeeping. The id is not assigned here.
OState& OState::operator=(OState&& other) noexcept
{
    shared = other.shared;
    bounded = std::move(other.bounded);
    unbounded = std::move(other.unbounded);
    parent = other.parent;
    accel_from = other.accel_from;
    via_broadcast = other.via_broadcast;
    projected = other.projected;
    depth = other.depth;
    return *this;
}

void OState::swap(OState& other)
{
    std::swap(shared, other.shared);
    bounded.swap(other.bounded);
    unbounded.swap(other.unbounded);
    std::swap(parent, other.parent);
}

// True when o covers this state: the shared states are equal and o can supply every thread held
// here. For example 0|1,1 lies below 0|1,1,2 and below 0/1, but not below 0|1, which has one
// thread at local 1 where two are needed. An omega here is matched only by an omega in o, never by
// a bounded count.
bool OState::operator<=(const OState& o) const
{
    if (shared != o.shared)
        return false;
    // One merge walk over the four ascending sequences; a local of this state
    // must be matched by an omega of o or by as many bounded threads in o.
    auto ab = bounded.begin(), ae = bounded.end();
    auto au = unbounded.begin(), aue = unbounded.end();
    auto bb = o.bounded.begin(), be = o.bounded.end();
    auto bu = o.unbounded.begin(), bue = o.unbounded.end();
    while (ab != ae || au != aue) {
        const bool from_bounded = au == aue || (ab != ae && ab->local <= *au);
        if (ab != ae && au != aue && ab->local == *au)
            return false; // a local in both parts of one state
        const unsigned x = from_bounded ? ab->local : *au;
        // The cursors of o only move forward, which is enough because x ascends; the whole test is
        // linear in the four lengths.
        while (bu != bue && *bu < x)
            ++bu;
        while (bb != be && bb->local < x)
            ++bb;
        const bool omega_in_o = bu != bue && *bu == x;
        const bool bounded_in_o = bb != be && bb->local == x;
        if (omega_in_o && bounded_in_o)
            return false;
        if (!from_bounded) {
            if (!omega_in_o)
                return false;
            ++au;
            continue;
        }
        if (!omega_in_o && (!bounded_in_o || bb->count < ab->count))
            return false;
        ++ab;
    }
    return true;
}

bool OState::operator==(const OState& o) const
{
    return shared == o.shared && bounded == o.bounded && unbounded == o.unbounded;
}

bool OState::consistent() const
{
    // Before the number of shared states is known, no state counts as consistent.
    if (S == 0)
        return false;
    if (shared >= S && shared != 0xFFFFFFFFu)
        return false;
    for (const local_count_t& e : bounded)
        if (e.local >= L || e.count == 0 || unbounded.count(e.local))
            return false;
    for (unsigned l : unbounded)
        if (l >= L)
            return false;
    return true;
}

std::ostream& OState::operator<<(std::ostream& os) const
{
    if (!has_buffer(os))
        return os;
    os << shared;
    // The separator turns into a comma only after the first local is written, so an empty part
    // leaves no mark: a state without bounded threads prints as 0/3.
    const char* sep = "|";
    bounded.for_each_thread([&](unsigned l) {
        os << sep << l;
        sep = ",";
    });
    sep = "/";
    for (unsigned l : unbounded) {
        os << sep << l;
        sep = ",";
    }
    return os;
}

std::ostream& operator<<(std::ostream& os, const OState& s) { return s.operator<<(os); }

// Repeats a local once per thread and ends with the depth, as in s0b1b1u3_d2, so equal contents at
// different depths get different ids.
std::string OState::str_id() const
{
    std::string text = "s" + std::to_string(shared);
    bounded.for_each_thread([&](unsigned l) { text += "b" + std::to_string(l); });
    for (unsigned l : unbounded)
        text += "u" + std::to_string(l);
    return text + "_d" + std::to_string(depth);
}

// Merges both parts into one ascending list, with thread counts as exponents: 0|1,1/3 gives the
// entries 1^2 and 3^\omega.
std::string OState::str_latex() const
{
    std::string entries;
    auto b = bounded.begin();
    auto u = unbounded.begin();
    while (b != bounded.end() || u != unbounded.end()) {
        if (!entries.empty())
            entries += ",";
        if (u == unbounded.end() || (b != bounded.end() && b->local < *u)) {
            entries += std::to_string(b->local) + "^" + std::to_string(b->count);
            ++b;
        } else {
            entries += std::to_string(*u) + "^\\omega";
            ++u;
        }
    }
    return "$\\graphconf{" + std::to_string(shared) + "}{" + entries + "}$";
}

// With k = 2 and omegas 3 and 4, the added threads are 3; 4; 3,3; 3,4; 4,4, giving five states.
// Each keeps the bounded threads and has no omegas left.
std::vector<OState> OState::resolve_omegas(unsigned k) const
{
    // Every instantiation that puts 1..k threads in total into the omega
    // locals, at most k per local. An empty omega part yields no states.
    std::vector<local_cap_t> caps;
    for (unsigned l : unbounded)
        caps.push_back({l, k});
    std::vector<OState> result;
    for (unsigned i = 1; i <= k; ++i)
        for_each_sub_multiset(caps, i, [&](const std::vector<unsigned>& threads) {
            OState s(shared, bounded.begin(), bounded.end());
            for (unsigned l : threads)
                s.bounded.add(l);
            result.push_back(std::move(s));
            return true;
        });
    return result;
}

std::uint64_t hash_value(const OState& s)
{
    std::uint64_t h = hash_locals(hash_seed(s.shared), s.bounded);
    for (unsigned l : s.unbounded)
        h = hash_step(h, l);
    return h;
}
