/*
 * Turns a net into a thread transition system and prints it as .tts text. The init part is built
 * first, because it fixes the IDLE state and the first free state number that later chains rely
 * on. Each rule and each target cone is then reduced to a list of moves between locals, and only a
 * list not met before is given shared states and transitions. Rules and cones are reduced in the
 * same per-place scratch arrays, which must be back at their resting values before the next one
 * starts.
 */
#include "spec/spec_translate.h"

#include <algorithm>
#include <compare>
#include <ostream>
#include <set>
#include <string>

namespace {

// One thread move of a chain, between locals.
struct move_t {
    unsigned from = 0, to = 0;
    bool broadcast = false;
    // Memberwise order, so that whole chains compare lexicographically and a std::set can find
    // repeated ones.
    auto operator<=>(const move_t&) const = default;
};
typedef std::vector<move_t> chain_t;

constexpr unsigned pool = 0;
// Moves made between two questions to the stop callback.
constexpr std::uint64_t poll_period = 1u << 16;

// Good for one run: run() moves the result out and leaves the state counter advanced.
class translator
{
public:
    translator(const petri_net_t& net, const stop_fn_t& stop)
        : net_(net), n_(static_cast<unsigned>(net.places.size())), need_(n_, 0), constant_(n_, 0), dest_(n_),
          mark_(n_, 0), poll_(stop, poll_period)
    {
        // At rest every place is its own destination, which broadcasts() reads as "its tokens
        // stay".
        for (unsigned p = 0; p < n_; ++p)
            dest_[p] = p;
    }

    spec_tts_t run()
    {
        // Set before any chain is made, since the chains name these locals. With two places: POOL
        // 0, places 1 and 2, SINK 3, FLAG 4, L = 5.
        out_.sink = n_ + 1;
        out_.flag = n_ + 2;
        out_.L = n_ + 3;
        init_chain();
        std::set<chain_t> seen;
        for (unsigned r = 0; r < net_.transitions.size(); ++r) {
            const chain_t c = rule_chain(net_.transitions[r]);
            // Comparing with the chains kept may read all of this one.
            poll_.tick(1 + c.size());
            // A chain is empty when the rule needs no token, adds none and moves none, as with a
            // lone guard "x >= 0". A guard "x >= 1" without updates is kept: it takes a token and
            // puts it back.
            if (c.empty())
                ++out_.rules_noop;
            else if (!seen.insert(c).second)
                ++out_.rules_repeated;
            else {
                ++out_.rules_kept;
                emit(c, out_.idle, out_.idle, {spec_origin_t::rule, r}, net_.transitions[r].line);
            }
        }
        out_.hit = fresh_state(net_.cones.empty() ? 0 : net_.cones.front().line);
        seen.clear();
        for (unsigned i = 0; i < net_.cones.size(); ++i) {
            const chain_t c = cone_chain(net_.cones[i]);
            poll_.tick(1 + c.size());
            if (seen.insert(c).second) {
                ++out_.cones_kept;
                emit(c, out_.idle, out_.hit, {spec_origin_t::cone, i}, net_.cones[i].line);
            }
        }
        // States are handed out without gaps from 0, so the next free number is also their count.
        out_.S = next_;
        return std::move(out_);
    }

private:
    [[noreturn]] static void too_large(unsigned line)
    {
        throw spec_error("line " + std::to_string(line) + ": the translated system would have more than " +
                         std::to_string(spec_max_size) + " shared states or transitions");
    }

    unsigned fresh_state(unsigned line)
    {
        if (next_ >= spec_max_size)
            too_large(line);
        return next_++;
    }

    // The only place that appends to transitions and origin, which keeps the two the same length
    // and in step.
    void add(unsigned s1, unsigned l1, unsigned s2, unsigned l2, bool broadcast, spec_origin_t origin, unsigned line)
    {
        if (out_.transitions.size() >= spec_max_size)
            too_large(line);
        out_.transitions.push_back({s1, l1, s2, l2, broadcast});
        out_.origin.push_back(origin);
    }

    // The chain from `from` to `to` through fresh intermediate states.
    void emit(const chain_t& c, unsigned from, unsigned to, spec_origin_t origin, unsigned line)
    {
        // A chain of k moves uses k - 1 fresh states, as the last move enters `to`. An empty chain
        // would add nothing and leave `to` unconnected; run() skips empty rule chains, and a
        // cone's chain has at least its FLAG move.
        unsigned s = from;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const unsigned t = i + 1 == c.size() ? to : fresh_state(line);
            add(s, c[i].from, t, c[i].to, c[i].broadcast, origin, line);
            s = t;
        }
    }

    // With places a, b, c and "init a = 2, b >= 1", three moves lead through states 0, 1, 2, 3, so
    // FILL is 3, IDLE is 4 and next_ becomes 5. FILL loops for b and c, giving parametric 2 and
    // unmentioned 1. If no place starts with a token, FILL is INIT itself.
    void init_chain()
    {
        std::vector<std::uint32_t> tokens(n_, 0);
        std::vector<char> more(n_, 1); // places not in init may start with any number of tokens
        for (const petri_init_t& e : net_.init) {
            tokens[e.place] = e.count;
            more[e.place] = e.at_least ? 1 : 0;
        }
        unsigned s = 0;
        const unsigned line = net_.init.empty() ? 0 : net_.init.front().line;
        for (unsigned p = 0; p < n_; ++p)
            for (std::uint32_t k = 0; k < tokens[p]; ++k) {
                const unsigned t = fresh_state_after(s, line);
                add(s, pool, t, p + 1, false, {spec_origin_t::init, 0}, line);
                s = t;
            }
        out_.fill = s;
        out_.idle = fresh_state_after(s, line);
        next_ = out_.idle + 1;
        for (unsigned p = 0; p < n_; ++p)
            if (more[p]) {
                ++out_.parametric;
                add(out_.fill, pool, out_.fill, p + 1, false, {spec_origin_t::fill, 0}, line);
            }
        // Correct only while init names each place at most once.
        out_.unmentioned = n_ - static_cast<unsigned>(net_.init.size());
        add(out_.fill, pool, out_.idle, pool, false, {spec_origin_t::fill, 0}, line);
    }

    unsigned fresh_state_after(unsigned s, unsigned line)
    {
        if (s + 1 >= spec_max_size)
            too_large(line);
        return s + 1;
    }

    // Lists a place once however often the rule names it; a second entry would make its tokens be
    // taken and put back twice.
    void touch(unsigned p, std::vector<unsigned>& touched)
    {
        if (mark_[p] == 0) {
            mark_[p] = 1;
            touched.push_back(p);
        }
    }

    // Moves a token of `p` `count` times from `from` to `to`. A rule's
    // chain is bounded, but rules repeated without end are not: every
    // chain made counts towards the stop's period.
    void repeat(chain_t& c, std::uint64_t count, unsigned from, unsigned to)
    {
        poll_.tick(count);
        for (std::uint64_t k = 0; k < count; ++k)
            c.push_back({from, to, false});
    }

    // For "x >= 3 -> x' = x - 1" need is 3 and the constant -1: three moves x -> SINK, then two
    // POOL -> x.
    chain_t rule_chain(const petri_transition_t& r)
    {
        std::vector<unsigned> touched;
        for (const petri_atom_t& g : r.guards) {
            touch(g.place, touched);
            need_[g.place] = std::max<std::int64_t>(need_[g.place], g.count);
        }
        for (const petri_update_t& u : r.updates) {
            touch(u.place, touched);
            constant_[u.place] = u.constant;
            // Raising need to the decrement also keeps need + constant from going negative, which
            // the unsigned cast below depends on.
            if (u.constant < 0)
                need_[u.place] = std::max<std::int64_t>(need_[u.place], -u.constant);
            for (const unsigned y : u.sources) {
                touch(y, touched);
                dest_[y] = u.place;
            }
        }
        // Place order makes the takes and puts independent of how the rule was written, so
        // reordered guards still count as a repeat.
        std::sort(touched.begin(), touched.end());
        // An upper bound, checked before anything is built: per place need takes, at most need +
        // |constant| puts and one broadcast.
        std::uint64_t size = 0;
        for (const unsigned p : touched)
            size += 2 * static_cast<std::uint64_t>(need_[p]) + static_cast<std::uint64_t>(std::abs(constant_[p])) + 1;
        if (size > spec_max_size)
            too_large(r.line);

        // Take every token the rule needs, put back what stays plus the
        // constants (an origin's tokens are put back too, as the broadcast
        // carries them on), then move the origins.
        chain_t c;
        // All takes come before the first put; otherwise a rule could consume a token it had just
        // produced and fire from too small a marking.
        for (const unsigned p : touched)
            repeat(c, static_cast<std::uint64_t>(need_[p]), p + 1, out_.sink);
        for (const unsigned p : touched)
            repeat(c, static_cast<std::uint64_t>(need_[p] + constant_[p]), pool, p + 1);
        broadcasts(c, r, touched);

        // Only touched places were changed, so resetting these restores the scratch arrays without
        // a pass over all places.
        for (const unsigned p : touched) {
            need_[p] = constant_[p] = 0;
            dest_[p] = p;
            mark_[p] = 0;
        }
        return c;
    }

    // One broadcast per place whose tokens move, in the order the rule
    // writes the transfers, except that a place moves only after the place
    // its tokens go to has moved its own.
    void broadcasts(chain_t& c, const petri_transition_t& r, const std::vector<unsigned>& touched)
    {
        std::vector<unsigned> origins;
        for (const petri_update_t& u : r.updates)
            origins.insert(origins.end(), u.sources.begin(), u.sources.end());
        // Reuses mark_, where touch() has left 1 for every place of the rule, origins and
        // destinations alike.
        enum : char { seen = 1, on_path = 2, done = 3 };
        std::vector<unsigned> path;
        const unsigned line = r.line;
        for (const unsigned p : origins) {
            if (mark_[p] == done)
                continue;
            path.clear();
            // Follows the destinations until a place that stays or has already moved. For "y' = y
            // + z, x' = x + y" the walk from z collects z, y; emitted backwards, y -> x precedes z
            // -> y, so z's tokens stop in y.
            for (unsigned q = p; dest_[q] != q && mark_[q] != done; q = dest_[q]) {
                // Earlier walks left all their places done, so a place still on the path belongs
                // to this walk and closes a cycle.
                if (mark_[q] == on_path)
                    throw spec_error("line " + std::to_string(line) +
                                     ": the transfers of this rule form a cycle (through \"" + net_.places[q] +
                                     "\"), which is not supported");
                mark_[q] = on_path;
                path.push_back(q);
            }
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                const unsigned q = *it;
                c.push_back({q + 1, dest_[q] + 1, true});
                mark_[q] = done;
            }
        }
        for (const unsigned p : touched)
            mark_[p] = seen;
    }

    // "x >= 2, y >= 1" gives two moves x -> SINK, one y -> SINK and POOL -> FLAG. Nothing is put
    // back, since no transition leaves HIT.
    chain_t cone_chain(const petri_cone_t& cone)
    {
        std::vector<unsigned> touched;
        for (const petri_atom_t& a : cone.atoms) {
            touch(a.place, touched);
            need_[a.place] = std::max<std::int64_t>(need_[a.place], a.count);
        }
        std::sort(touched.begin(), touched.end());
        // Starts at 1 for the closing move into FLAG.
        std::uint64_t size = 1;
        for (const unsigned p : touched)
            size += static_cast<std::uint64_t>(need_[p]);
        if (size > spec_max_size)
            too_large(cone.line);
        chain_t c;
        for (const unsigned p : touched) {
            repeat(c, static_cast<std::uint64_t>(need_[p]), p + 1, out_.sink);
            need_[p] = 0;
            mark_[p] = 0;
        }
        c.push_back({pool, out_.flag, false});
        return c;
    }

    const petri_net_t& net_;
    const unsigned n_;
    std::vector<std::int64_t> need_;     // per place, while a rule is translated
    std::vector<std::int64_t> constant_; // per place: the constant of its update
    std::vector<unsigned> dest_;         // per place: where its tokens go (itself: they stay)
    std::vector<char> mark_;             // per place: touched by the current rule
    spec_tts_t out_;
    // Lowest unused shared state; meaningful only after init_chain(), which numbers its own states
    // directly.
    unsigned next_ = 0;
    stop_poll_t poll_;
};

} // namespace

spec_tts_t translate_spec(const petri_net_t& net, const stop_fn_t& stop) { return translator(net, stop).run(); }

void write_spec_tts(std::ostream& out, const petri_net_t& net, const spec_tts_t& tts, const stop_fn_t& stop)
{
    stop_poll_t stopper(stop, 65536);
    const std::size_t n = net.places.size();
    out << "# translated from a .spec net: " << n << " places, " << net.transitions.size() << " rules (" << tts.rules_kept
        << " kept; dropped: " << tts.rules_noop << " no-op, " << tts.rules_repeated << " repeated), "
        << tts.cones_kept << " target cone(s); init: " << tts.parametric << " parametric, " << tts.unmentioned
        << " unmentioned\n";
    out << "# layout: shared INIT=0 FILL=" << tts.fill << " IDLE=" << tts.idle << " HIT=" << tts.hit
        << "; locals POOL=0 places=1.." << n << " SINK=" << tts.sink << " FLAG=" << tts.flag << "\n";
    out << "# target: " << tts.hit << "|" << tts.flag << "\n";
    out << "# places: POOL";
    for (const std::string& p : net.places)
        out << ' ' << p;
    out << " SINK FLAG\n";
    out << tts.S << ' ' << tts.L << '\n';
    for (const spec_transition_t& t : tts.transitions) {
        stopper.tick();
        out << t.s1 << ' ' << t.l1 << (t.broadcast ? " ~> " : " -> ") << t.s2 << ' ' << t.l2 << '\n';
    }
}
