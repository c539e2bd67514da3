/*
 * Recomputes what the backward search's incremental stores promise and reports the first
 * contradiction as text. The constructor copies the stores into pointer sets, and the checks
 * compare those sets with each other and with the link and status records of the states. The
 * checks run in a fixed order, since later ones dereference what earlier ones have established. An
 * empty string means "no violation", both between the checks and towards the caller; the asserting
 * entry point turns any other result into an abort.
 */
#include "backward/bw_checks.h"

#include "core/store_checks.h"
#include "run/keyprio.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace {

// Hashes the pointer, not the contents: two objects with equal contents are two members, as the
// ownership and link checks need.
typedef std::unordered_set<bstate_t> ptrs_t;

// The address follows the contents so that equal states held in different objects can be told
// apart in a message.
std::string text(bstate_t s)
{
    std::ostringstream os;
    os << *s << " @" << static_cast<const void*>(s);
    return os.str();
}

// The order is partial, so false also covers incomparable states. Equality is by content: two
// objects with equal contents are not below each other.
bool strictly_below(BState const& a, BState const& b)
{
    return a <= b && !(a == b);
}

ptrs_t members(const vec_antichain_t& a)
{
    ptrs_t out;
    for (const auto& ac : a.sets)
        if (ac)
            out.insert(ac->M.begin(), ac->M.end());
    return out;
}

// Mixes a reference to the stores with copies taken at construction, so the stores must not change
// before run() has returned.
class checker
{
public:
    explicit checker(const bw_stores_t& stores)
        : st(stores), M(members(stores.M)), O(members(stores.O)), D(members(stores.D))
    {
        N.insert(stores.N.begin(), stores.N.end());
        // live is M united with N, the states that links may point to. Retired states are left
        // out, so a link that still leads to one is reported.
        live = M;
        live.insert(N.begin(), N.end());
        for (const auto& c : stores.W.classes)
            in_W.insert(c.begin(), c.end());
    }

    // statuses() must precede blocking(), tree(), upper_sets() and sleepers(): it establishes that
    // every live state has its nb and bl records, which those four follow without a test of their
    // own. Short-circuit evaluation stops at the first non-empty message, which e then holds.
    std::string run()
    {
        std::string e;
        if (!(e = antichains()).empty() || !(e = partition()).empty() || !(e = maximal_nonminimals()).empty() ||
            !(e = work_sets()).empty() || !(e = statuses()).empty() || !(e = blocking()).empty() ||
            !(e = tree()).empty() || !(e = upper_sets()).empty() || !(e = sleepers()).empty() ||
            !(e = leftovers()).empty())
            return e;
        return "";
    }

private:
    const bw_stores_t& st;
    ptrs_t M, O, D, N, live, in_W;

    std::string antichains() const
    {
        std::string e = check_vec_antichain(st.M, store_policy_t::minimal);
        if (!e.empty())
            return "M: " + e;
        if (!(e = check_vec_antichain(st.O, store_policy_t::maximal)).empty())
            return "O: " + e;
        if (!(e = check_vec_antichain(st.D, store_policy_t::maximal)).empty())
            return "D: " + e;
        return "";
    }

    std::string partition() const
    {
        for (bstate_t n : N)
            if (st.find_M(n))
                return "state " + text(n) + " is in both M and N";
        // D may keep a state that has left M and N, but only while retired still holds it.
        for (bstate_t d : D)
            if (!live.count(d) && !st.retired.count(d))
                return "D holds " + text(d) + ", which no store owns";
        // The lookup result is compared with r itself: an equal state stored in M as another
        // object is no violation here, whereas for the states of N above any hit counts.
        for (bstate_t r : st.retired)
            if (live.count(r) || st.find_M(r) == r)
                return "retired state " + text(r) + " is still in M or N";
        if (st.t && !live.count(st.t) && !st.retired.count(st.t))
            return "the search target is neither stored nor retired";
        return "";
    }

    // Compares the states of N pairwise instead of relying on the upkeep of O. With N = {a, b, c},
    // a below b and c unrelated to both, maximal ends false for a and true for b and c, so O must
    // be exactly {b, c}.
    std::string maximal_nonminimals() const
    {
        for (bstate_t o : O)
            if (!N.count(o))
                return "O holds " + text(o) + ", which is not in N";
        for (bstate_t n : N) {
            bool maximal = true;
            for (bstate_t m : N)
                if (strictly_below(*n, *m)) {
                    maximal = false;
                    break;
                }
            if (maximal != (O.count(n) != 0))
                return "state " + text(n) + (maximal ? " is maximal in N but not in O" : " is in O but not maximal");
        }
        return "";
    }

    std::string work_sets() const
    {
        for (std::size_t p = 0; p < st.W.classes.size(); ++p) {
            const bool listed = st.W.prios.count(p) != 0;
            // Fires in both bad cases: a priority that is listed although its class is empty (true
            // == true), and one that is unlisted although its class holds states (false == false).
            if (listed == st.W.classes[p].empty())
                return "W: priority " + std::to_string(p) + " listed/empty mismatch";
            for (bstate_t s : st.W.classes[p]) {
                if (!M.count(s))
                    return "W holds " + text(s) + ", which is not in M";
                // The random order keeps all states in class 0, so a state in class 3 is then an
                // error whatever its key. The other orders file a state under the second part of
                // its key.
                const std::uint64_t want = st.W.order == pending_t::random ? 0 : keyprio_pair(s).second;
                if (want != p)
                    return "W holds " + text(s) + " under the wrong priority";
            }
        }
        for (bstate_t s : st.W_deferred) {
            if (!M.count(s))
                return "W_deferred holds " + text(s) + ", which is not in M";
            if (in_W.count(s))
                return "state " + text(s) + " is both in W and deferred";
        }
        return "";
    }

    std::string statuses() const
    {
        for (bstate_t s : live) {
            // new_marker() is a special pointer value that the null test does not catch; a state
            // still carrying it has no blocking record that the later checks could read.
            if (!s->nb || !s->bl || s->bl == BState::new_marker())
                return "state " + text(s) + " lacks its bookkeeping records";
            const bool queued = in_W.count(s) || st.W_deferred.count(s);
            switch (s->nb->status) {
            case BState::pending:
                if (!M.count(s))
                    return "pending state " + text(s) + " is not in M";
                // Exactly one of the two must hold. Both true means a sleeper sits in a work set,
                // both false means a pending state waits nowhere; the equality catches both cases,
                // and queued then selects the message.
                if (s->nb->sleeping == queued)
                    return "pending state " + text(s) +
                           (queued ? " is sleeping but queued" : " is neither queued nor sleeping");
                break;
            case BState::processed:
                if (!M.count(s) || queued)
                    return "processed state " + text(s) + " is not in M alone";
                break;
            case BState::blocked:
            case BState::processed_blocked:
                if (!N.count(s) || queued)
                    return "blocked state " + text(s) + " is not in N alone";
                break;
            default:
                return "stored state " + text(s) + " has status undef";
            }
            if (s->fl != 0)
                return "state " + text(s) + " keeps a relation tag";
        }
        return "";
    }

    std::string blocking() const
    {
        for (bstate_t s : live) {
            // Liveness is tested before b->bl is read, because only live states are known to have
            // their records. The blocked_by loop below relies on the same order within its
            // condition.
            for (bstate_t b : s->bl->blocks) {
                if (!live.count(b))
                    return "state " + text(s) + " blocks a state that is not stored";
                if (!b->bl->blocked_by.count(s))
                    return "blocks/blocked_by not mirrored at " + text(s) + " -> " + text(b);
                if (!strictly_below(*s, *b))
                    return "blocking edge " + text(s) + " -> " + text(b) + " does not go upwards";
            }
            for (bstate_t a : s->bl->blocked_by)
                if (!live.count(a) || !a->bl->blocks.count(s))
                    return "blocked_by of " + text(s) + " not mirrored";
            if (M.count(s) && !s->bl->blocked_by.empty())
                return "minimal state " + text(s) + " is blocked";
            if (N.count(s) && s->bl->blocked_by.empty())
                return "non-minimal state " + text(s) + " has no blocker";
        }
        // A path is enough, a direct edge is not demanded: with m below u and u below v, the edges
        // m -> u and u -> v satisfy the check for m and v.
        for (bstate_t m : M) {
            const ptrs_t reach = reachable(m);
            for (bstate_t u : N)
                if (strictly_below(*m, *u) && !reach.count(u))
                    return "non-minimal state " + text(u) + " is not reachable from the smaller " + text(m);
        }
        return "";
    }

    // Follows the blocks edges with an explicit stack; seen keeps a state with several blockers
    // from being expanded twice. The start is not part of the result unless an edge leads back to
    // it. The caller has already checked that the edges end at live states.
    static ptrs_t reachable(bstate_t from)
    {
        ptrs_t seen;
        std::vector<bstate_t> stack{from};
        while (!stack.empty()) {
            const bstate_t s = stack.back();
            stack.pop_back();
            for (bstate_t t : s->bl->blocks)
                if (seen.insert(t).second)
                    stack.push_back(t);
        }
        return seen;
    }

    std::string tree() const
    {
        for (bstate_t s : live) {
            const bstate_t r = s->nb->src;
            // r's record is read only once r is known to be live. A root is its own src, so src
            // must name the root directly; a src left pointing at a former root that now belongs
            // to another tree is caught here.
            if (!r || !live.count(r) || r->nb->src != r)
                return "the root of " + text(s) + " is not a stored root";
            if (r != s && s->nb->suc.empty())
                return "non-root " + text(s) + " has no parent";
            // pre leads away from the root and suc back towards it, so the parents of a state are
            // found in suc.
            for (bstate_t c : s->nb->pre)
                if (!live.count(c) || !c->nb->suc.count(s))
                    return "pre of " + text(s) + " not mirrored or not stored";
            for (bstate_t p : s->nb->suc)
                if (!live.count(p) || !p->nb->pre.count(s))
                    return "suc of " + text(s) + " not mirrored or not stored";
        }
        return "";
    }

    // e belongs to r's tree or hangs below a state of it.
    static bool of_tree(bstate_t e, bstate_t r)
    {
        if (e->nb->src == r)
            return true;
        for (bstate_t p : e->nb->suc)
            if (p->nb->src == r)
                return true;
        return false;
    }

    std::string upper_sets() const
    {
        for (bstate_t s : live) {
            if (!s->us)
                continue;
            if (!s->nb->is_source)
                return "state " + text(s) + " has an upper set but is no root";
            if (std::string e = check_vec_antichain(*s->us, store_policy_t::minimal); !e.empty())
                return "upper set of " + text(s) + ": " + e;
            for (bstate_t e : members(*s->us)) {
                if (!live.count(e))
                    return "upper set of " + text(s) + " holds " + text(e) + ", which is not stored";
                // A source whose src is another state belongs to that state's tree, so its entries
                // are checked for liveness only. For a root of its own tree, an entry of a foreign
                // tree is accepted if one of its parents is in this tree.
                if (s->nb->src == s && !of_tree(e, s))
                    return "upper set of " + text(s) + " holds " + text(e) + " of another tree";
            }
        }
        return "";
    }

    // Only a root that no live state needs may sleep: none of its tree's
    // states exists, it is nobody's predecessor, and no awake blocked state
    // lies above it (whose predecessors its expansion must provide).
    std::string sleepers() const
    {
        for (bstate_t r : live) {
            if (!r->nb->sleeping)
                continue;
            if (r->nb->src != r || !r->nb->is_source || r == st.t)
                return "sleeping state " + text(r) + " is no root (or the target)";
            if (!r->nb->suc.empty() || !r->nb->pre.empty())
                return "sleeping root " + text(r) + " is linked in a search tree";
            // A sleeping state above r is skipped, since it asks for no predecessors itself; only
            // an awake one depends on what expanding r would supply.
            for (bstate_t s : N)
                if (!s->nb->sleeping && strictly_below(*r, *s))
                    return "sleeping root " + text(r) + " lies below the awake blocked state " + text(s);
        }
        return "";
    }

    std::string leftovers() const
    {
        if (!st.preds.empty())
            return "candidates left over between iterations";
        // The loops over live never visit retired states, so their own link sets are inspected
        // here. Links in the other direction were covered by the liveness tests.
        for (bstate_t r : st.retired)
            if (!r->nb->pre.empty() || !r->nb->suc.empty() || !r->bl->blocks.empty() || !r->bl->blocked_by.empty())
                return "retired state " + text(r) + " is still linked";
        return "";
    }
};

} // namespace

// Takes a fresh snapshot on each call. The pairwise comparisons within N and between M and N make
// a call expensive on large stores.
std::string check_backward_stores(const bw_stores_t& st)
{
    return checker(st).run();
}

void assert_backward_stores(const bw_stores_t& st)
{
    const std::string e = check_backward_stores(st);
    if (e.empty())
        return;
    // Straight to the C stream: the check must be seen even when std::cerr
    // is redirected.
    std::fprintf(stderr, "backward search consistency check failed: %s\n", e.c_str());
    // abort() rather than assert(), so a violation also stops builds that define NDEBUG.
    std::abort();
}
