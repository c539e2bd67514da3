#include "oracle.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

namespace oracle {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Digits only; no sign, no blanks, must fit in `unsigned`.
bool parse_unsigned(const std::string& tok, unsigned& out) {
    if (tok.empty() || !std::all_of(tok.begin(), tok.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), out);
    return ec == std::errc() && end == tok.data() + tok.size();
}

std::vector<std::string> split_on(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

void check_initial(const System& sys, const State& target, unsigned i_shared, unsigned i_local) {
    if (i_shared >= sys.S || i_local >= sys.L) fail("initial state out of range");
    if (target.shared >= sys.S || target.counts.size() != sys.L) fail("target does not fit the system");
}

}  // namespace

System parse_tts(std::istream& in) {
    System sys;
    std::vector<unsigned> header;
    std::string line;
    unsigned lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        const std::string where = "line " + std::to_string(lineno) + ": ";
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<std::string> toks;
        for (std::string w; words >> w;) toks.push_back(w);
        if (toks.empty()) continue;

        if (header.size() < 2) {  // S and L may share a line or not
            if (header.size() + toks.size() > 2) fail(where + "expected only the sizes S and L");
            for (const auto& t : toks) {
                unsigned v = 0;
                if (!parse_unsigned(t, v) || v == 0) fail(where + "bad size '" + t + "'");
                header.push_back(v);
            }
            if (header.size() == 2) {
                sys.S = header[0];
                sys.L = header[1];
            }
            continue;
        }

        if (toks.size() != 5) fail(where + "a transition needs five tokens");
        Transition t;
        if (toks[2] == "->")
            t.kind = Kind::Thread;
        else if (toks[2] == "~>")
            t.kind = Kind::Broadcast;
        else if (toks[2] == "+>")
            t.kind = Kind::Spawn;
        else
            fail(where + "unknown separator '" + toks[2] + "'");
        if (!parse_unsigned(toks[0], t.s1) || !parse_unsigned(toks[1], t.l1) ||
            !parse_unsigned(toks[3], t.s2) || !parse_unsigned(toks[4], t.l2))
            fail(where + "bad number");
        if (t.s1 >= sys.S || t.s2 >= sys.S || t.l1 >= sys.L || t.l2 >= sys.L)
            fail(where + "state out of range");
        sys.transitions.push_back(t);
    }
    if (header.size() < 2) fail("missing sizes S and L");
    return sys;
}

State parse_target(const std::string& text, const System& sys) {
    const auto halves = split_on(text, '|');
    if (halves.size() != 2) fail("target must look like 's|l1,l2,...'");
    State t;
    t.counts.assign(sys.L, 0);
    if (!parse_unsigned(halves[0], t.shared) || t.shared >= sys.S) fail("bad target shared state");
    if (halves[1].empty()) return t;
    for (const auto& tok : split_on(halves[1], ',')) {
        unsigned l = 0;
        if (!parse_unsigned(tok, l) || l >= sys.L) fail("bad target local state '" + tok + "'");
        ++t.counts[l];
    }
    return t;
}

std::string target_text(const State& s) {
    std::string out = std::to_string(s.shared) + "|";
    bool first = true;
    for (std::size_t l = 0; l < s.counts.size(); ++l)
        for (unsigned k = 0; k < s.counts[l]; ++k) {
            if (!first) out += ',';
            out += std::to_string(l);
            first = false;
        }
    return out;
}

const char* separator(Kind k) {
    switch (k) {
        case Kind::Thread: return "->";
        case Kind::Broadcast: return "~>";
        case Kind::Spawn: return "+>";
    }
    return "?";
}

unsigned total_threads(const State& s) {
    unsigned n = 0;
    for (unsigned c : s.counts) n += c;
    return n;
}

bool leq(const State& a, const State& b) {
    if (a.shared != b.shared || a.counts.size() != b.counts.size()) return false;
    for (std::size_t l = 0; l < a.counts.size(); ++l)
        if (a.counts[l] > b.counts[l]) return false;
    return true;
}

State initial_state(const System& sys, unsigned i_shared, unsigned i_local, unsigned n) {
    State s{i_shared, std::vector<unsigned>(sys.L, 0)};
    s.counts.at(i_local) = n;
    return s;
}

std::optional<State> step(const State& c, const Transition& t) {
    if (c.shared != t.s1) return std::nullopt;
    State d = c;
    d.shared = t.s2;
    switch (t.kind) {
        case Kind::Thread:
            if (c.counts[t.l1] == 0) return std::nullopt;
            --d.counts[t.l1];
            ++d.counts[t.l2];
            break;
        case Kind::Broadcast:  // enabled even when nobody is in l1
            if (t.l1 != t.l2) {
                d.counts[t.l2] += d.counts[t.l1];
                d.counts[t.l1] = 0;
            }
            break;
        case Kind::Spawn:
            if (c.counts[t.l1] == 0) return std::nullopt;
            ++d.counts[t.l2];
            break;
    }
    return d;
}

std::optional<Replay> replay(const System& sys, const State& start,
                             const std::vector<std::size_t>& steps) {
    Replay r{start, total_threads(start)};
    for (std::size_t i : steps) {
        if (i >= sys.transitions.size()) return std::nullopt;
        auto next = step(r.final_state, sys.transitions[i]);
        if (!next) return std::nullopt;
        r.final_state = std::move(*next);
        r.peak_threads = std::max(r.peak_threads, total_threads(r.final_state));
    }
    return r;
}

// For each kind we want the minimal states c with shared state s1 such that
// t is enabled in c and step(c, t) >= v. Nothing qualifies unless v.shared
// is s2. Below, "c >= u" means componentwise on counts.
//
// Thread: step(c) = c - e_l1 + e_l2 with c[l1] >= 1. It is >= v iff
//   c - e_l1 >= v - e_l2, i.e. (as c - e_l1 has no negative entry)
//   c - e_l1 >= max(v - e_l2, 0). So u = max(v - e_l2, 0) + e_l1, which also
//   gives u[l1] >= 1. Holds for l1 == l2 too (v with v[l1] raised to 1).
//
// Broadcast, l1 != l2: step(c) has nobody in l1, all of c[l1] + c[l2] in
//   l2, other counts unchanged. It is >= v iff v[l1] == 0 (otherwise no
//   predecessor), c[l1] + c[l2] >= v[l2], and c[k] >= v[k] elsewhere. The
//   minimal such c split v[l2] between l1 and l2: u_j[l1] = j,
//   u_j[l2] = v[l2] - j for j = 0..v[l2]; any c above takes
//   j = min(c[l1], v[l2]). Broadcasts need no thread in l1, so nothing
//   forces c[l1] >= 1.
// Broadcast, l1 == l2: only the shared state changes, so u = v.
//
// Spawn: step(c) = c + e_l2 with c[l1] >= 1. It is >= v iff
//   c >= max(v - e_l2, 0); add the enabling condition by raising u[l1] to at
//   least 1. Holds for l1 == l2 as well.
std::vector<State> predecessors(const Transition& t, const State& v) {
    if (v.shared != t.s2) return {};
    State u = v;
    u.shared = t.s1;
    auto& c = u.counts;
    switch (t.kind) {
        case Kind::Thread:
            if (c[t.l2] > 0) --c[t.l2];
            ++c[t.l1];
            return {u};
        case Kind::Broadcast: {
            if (t.l1 == t.l2) return {u};
            if (v.counts[t.l1] != 0) return {};
            std::vector<State> out;
            for (unsigned j = 0; j <= v.counts[t.l2]; ++j) {
                c[t.l1] = j;
                c[t.l2] = v.counts[t.l2] - j;
                out.push_back(u);
            }
            return out;
        }
        case Kind::Spawn:
            if (c[t.l2] > 0) --c[t.l2];
            c[t.l1] = std::max(c[t.l1], 1u);
            return {u};
    }
    return {};
}

BackwardResult backward_coverable(const System& sys, const State& target, unsigned i_shared,
                                  unsigned i_local, bool single) {
    check_initial(sys, target, i_shared, i_local);
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // Every state ever admitted to the basis, with how it was derived:
    // step(state, transitions[via]) >= entries[parent].state. Entries are
    // never erased, only marked dead, so parent chains stay valid.
    struct Entry {
        State state;
        std::size_t parent, via;
        bool alive;
    };
    std::vector<Entry> entries{{target, none, none, true}};
    std::deque<std::size_t> work{0};

    auto admit = [&](const State& u, std::size_t parent, std::size_t via) {
        for (const auto& e : entries)
            if (e.alive && leq(e.state, u)) return;  // already covered
        for (auto& e : entries)
            if (e.alive && leq(u, e.state)) e.alive = false;
        entries.push_back({u, parent, via, true});
        work.push_back(entries.size() - 1);
    };

    // A dead entry needs no processing: whatever killed it is smaller, is
    // (or was) itself queued, and its predecessors cover the dead one's.
    while (!work.empty()) {
        const std::size_t i = work.front();
        work.pop_front();
        if (!entries[i].alive) continue;
        const State v = entries[i].state;  // copy: admit() may reallocate
        for (std::size_t k = 0; k < sys.transitions.size(); ++k)
            for (const State& u : predecessors(sys.transitions[k], v)) admit(u, i, k);
    }

    BackwardResult res;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].alive) continue;
        BasisElement b{entries[i].state, {}};
        for (std::size_t j = i; entries[j].parent != none; j = entries[j].parent)
            b.run.push_back(entries[j].via);
        res.basis.push_back(std::move(b));
    }

    // b is below some initial state iff it has the initial shared state and
    // no thread outside i_local (single: at most one thread, in i_local).
    // Such states are multiples of one unit vector, hence pairwise
    // comparable, so at most one element of the antichain qualifies; the
    // parameterized start needs exactly its count of threads and no fewer.
    for (const auto& b : res.basis) {
        const unsigned n = b.state.counts[i_local];
        if (b.state.shared != i_shared || total_threads(b.state) != n) continue;
        if (single && n > 1) continue;
        res.coverable = true;
        res.witness = Witness{single ? 1u : n, b.run};
    }
    return res;
}

ForwardResult forward_bounded_coverable(const System& sys, const State& target, unsigned i_shared,
                                        unsigned i_local, bool single, unsigned max_threads,
                                        unsigned thread_cap) {
    check_initial(sys, target, i_shared, i_local);
    ForwardResult res;
    const unsigned lo = single ? 1 : 0;
    const unsigned hi = single ? 1 : max_threads;
    for (unsigned n = lo; n <= hi; ++n) {
        if (n > thread_cap) {
            res.cap_hit = true;
            break;
        }
        // Breadth-first search; nodes remember their parent for the witness.
        struct Node {
            State state;
            std::size_t parent, via;
        };
        std::vector<Node> nodes{{initial_state(sys, i_shared, i_local, n), 0, 0}};
        std::map<State, std::size_t> seen{{nodes[0].state, 0}};
        for (std::size_t at = 0; at < nodes.size(); ++at) {
            if (leq(target, nodes[at].state)) {
                Witness w{n, {}};
                for (std::size_t j = at; j != 0; j = nodes[j].parent) w.steps.push_back(nodes[j].via);
                std::reverse(w.steps.begin(), w.steps.end());
                res.coverable = true;
                res.witness = std::move(w);
                return res;
            }
            for (std::size_t k = 0; k < sys.transitions.size(); ++k) {
                auto next = step(nodes[at].state, sys.transitions[k]);
                if (!next) continue;
                if (total_threads(*next) > thread_cap) {
                    res.cap_hit = true;
                    continue;
                }
                if (seen.emplace(*next, nodes.size()).second) nodes.push_back({std::move(*next), at, k});
            }
        }
    }
    return res;
}

ForwardResult forward_bounded_coverable(const System& sys, const State& target, unsigned i_shared,
                                        unsigned i_local, bool single, unsigned max_threads) {
    const unsigned base = single ? 1 : max_threads;
    return forward_bounded_coverable(sys, target, i_shared, i_local, single, max_threads, base + 4);
}

}  // namespace oracle
