// Seeded generator of small nets in the net model for the explorer's
// tests: place/transition nets (input and output weights, self-loops) and
// transfer nets (constants on any place, origins moved into another place,
// chains and swaps of transfers), with dead transitions (guards no marking
// reaches), transitions without guards (sources of tokens: unbounded nets),
// now and then a huge constant (counts that overflow 64 bits), and initial
// values exact, "at least" or not given. A net is fully determined by its
// seed (the draws use the generator's raw output alone).
#pragma once

#include "petri/petri_net.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

class random_petri_net
{
public:
    explicit random_petri_net(std::uint32_t seed) : rng_(seed), transfers_(seed % 2 == 1), huge_(seed % 7 == 3) {}

    petri_net_t net()
    {
        petri_net_t n;
        const unsigned places = 1 + draw(5);
        for (unsigned p = 0; p < places; ++p)
            n.places.push_back("p" + std::to_string(p));
        for (unsigned t = draw(7); t > 0; --t)
            n.transitions.push_back(transfers_ ? transfer_transition(places) : weighted_transition(places));
        for (unsigned t = 0; t < n.transitions.size(); ++t)
            n.transitions[t].id = "t" + std::to_string(t);
        for (unsigned p = 0; p < places; ++p) {
            const unsigned kind = draw(12);
            if (kind == 0)
                continue; // not given: any number, from 0
            n.init.push_back({0, p, draw(4), kind == 1});
        }
        return n;
    }

private:
    unsigned draw(unsigned bound) { return static_cast<unsigned>(rng_() % bound); }

    std::uint32_t guard_count()
    {
        return draw(12) == 0 ? 40 + draw(10) : draw(3); // now and then more than the net ever holds
    }

    std::int64_t constant()
    {
        if (huge_ && draw(6) == 0)
            return std::int64_t(1) << (60 + draw(3));
        return static_cast<std::int64_t>(draw(6)) - 2;
    }

    // Inputs and outputs with weights 0 to 2: guards p >= pre, constants post - pre.
    petri_transition_t weighted_transition(unsigned places)
    {
        petri_transition_t tr;
        for (unsigned p = 0; p < places; ++p) {
            const unsigned pre = draw(3) == 0 ? draw(3) : 0;
            const std::int64_t post = draw(3) == 0 ? (huge_ && draw(4) == 0 ? constant() : draw(3)) : 0;
            if (pre > 0)
                tr.guards.push_back({p, draw(15) == 0 ? guard_count() + pre : pre});
            if (post != std::int64_t(pre))
                tr.updates.push_back({0, p, {}, post - std::int64_t(pre)});
        }
        return tr;
    }

    // Guards, constants and transfers: each place moves its tokens to
    // another place (any other: chains and swaps too) or stays.
    petri_transition_t transfer_transition(unsigned places)
    {
        petri_transition_t tr;
        std::map<unsigned, petri_update_t> updates;
        for (unsigned p = 0; p < places; ++p) {
            if (draw(3) == 0)
                tr.guards.push_back({p, guard_count()});
            if (draw(3) == 0) {
                const std::int64_t c = constant();
                updates[p].constant = c;
            }
        }
        for (unsigned y = 0; y < places && places > 1; ++y)
            if (draw(4) == 0) {
                unsigned x = draw(places - 1);
                x += x >= y ? 1 : 0;
                updates[x].sources.push_back(y);
            }
        for (auto& [p, u] : updates) {
            u.place = p;
            tr.updates.push_back(u);
        }
        return tr;
    }

    std::mt19937 rng_;
    bool transfers_;
    bool huge_;
};
