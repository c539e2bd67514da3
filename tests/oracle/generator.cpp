#include "generator.h"

#include <random>
#include <sstream>

namespace oracle {

std::string to_tts(const System& sys, const std::string& comment) {
    std::ostringstream out;
    if (!comment.empty()) out << "# " << comment << '\n';
    out << sys.S << ' ' << sys.L << '\n';
    for (const auto& t : sys.transitions)
        out << t.s1 << ' ' << t.l1 << ' ' << separator(t.kind) << ' ' << t.s2 << ' ' << t.l2 << '\n';
    return out.str();
}

Case generate_case(std::uint32_t seed) {
    std::mt19937 rng(seed);
    // Uniform enough for n <= 9; the modulo bias is irrelevant here and the
    // draws do not depend on the standard library's distributions.
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };

    Case c;
    c.seed = seed;
    System& sys = c.system;
    sys.S = 1 + pick(4);
    sys.L = 1 + pick(4);

    // Transitions that keep the shared state, or the local state, are drawn
    // more often than uniform draws would give them, so that both kinds and
    // self-loops show up even when S or L is small. Duplicates are redrawn;
    // with S = L = 1 there are only three distinct transitions, hence the
    // bounded number of attempts.
    const unsigned wanted = pick(9);
    for (unsigned attempt = 0; sys.transitions.size() < wanted && attempt < 100; ++attempt) {
        Transition t;
        t.kind = static_cast<Kind>(pick(3));
        t.s1 = pick(sys.S);
        t.l1 = pick(sys.L);
        t.s2 = pick(3) == 0 ? t.s1 : pick(sys.S);
        t.l2 = pick(3) == 0 ? t.l1 : pick(sys.L);
        bool duplicate = false;
        for (const auto& u : sys.transitions) duplicate = duplicate || u == t;
        if (!duplicate) sys.transitions.push_back(t);
    }

    c.target.shared = pick(sys.S);
    c.target.counts.assign(sys.L, 0);
    const unsigned threads = 1 + pick(3);
    for (unsigned k = 0; k < threads; ++k) ++c.target.counts[pick(sys.L)];

    c.i_shared = pick(sys.S);
    c.i_local = pick(sys.L);
    c.single = pick(4) == 0;

    c.tts = to_tts(sys, "generated from seed " + std::to_string(seed));
    c.target_text = target_text(c.target);
    return c;
}

}  // namespace oracle
