// Tampered copies of a .spec net's evidence in the net's terms, item by item:
// a run's token counts, markings, rules and their lines, steps and cone
// line; a certificate's basis markings, ruled groups (markings, stages,
// weights, unmarked places) and places the net does not have. The checker
// decides which copies still hold.
#pragma once

#include "check/net_witness.h"
#include "netcert/net_certificate.h"
#include "spec/spec_net.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tamper_net {

// Expands one run or one certificate into a list of pairs, a label and a whole copy with one
// change made. count_variants supplies the changes to a single list of counts, and run_copies and
// certificate_copies put each of them into a fresh copy of the evidence. certificate_copies hands
// its result list to stage_copies, which appends the copies of one ruled group's stages. The
// originals come in by const reference and stay as they are, so the changes never add up from one
// copy to the next.
typedef std::vector<std::pair<std::string, std::uint64_t>> counts_t; // a marking or weights, by place name

// Every way to change one marking (or weights) by one token on one place,
// or to name a place the net lacks.
inline std::vector<std::pair<std::string, counts_t>> count_variants(const petri_net_t& net, const counts_t& m,
                                                                    const std::string& what)
{
    // With places a and b and m = {a: 2} this gives five variants: a raised to 3, a lowered to 1,
    // a left out, b raised to 1, and the extra place.
    std::vector<std::pair<std::string, counts_t>> out;
    for (const std::string& place : net.places) {
        counts_t x = m;
        auto it = std::find_if(x.begin(), x.end(), [&](const auto& e) { return e.first == place; });
        if (it == x.end()) {
            // A place missing from the list has no entry to lower or leave out, so its one variant
            // is a new entry of 1.
            x.emplace_back(place, 1);
            out.emplace_back(what + ": " + place + " raised to 1", x);
            continue;
        }
        ++it->second;
        out.emplace_back(what + ": " + place + " raised", x);
        // out holds its own copy of x, so the count can be put back here and the next variant
        // starts from the original.
        --it->second;
        // A count of 1 is not lowered, since leaving the place out already stands for no tokens.
        // The test also keeps a listed 0 from wrapping below zero.
        if (it->second > 1) {
            --it->second;
            out.emplace_back(what + ": " + place + " lowered", x);
            ++it->second;
        }
        // Comes last because erasing ends the use of it; x is made afresh for the next place.
        x.erase(it);
        out.emplace_back(what + ": " + place + " left out", x);
    }
    counts_t x = m;
    // Relies on the net having no place of this very name.
    x.emplace_back("nowhere", 1);
    out.emplace_back(what + ": a place the net lacks", x);
    return out;
}

// Step i fires rules[i] and ends in markings[i + 1], so w needs at least one marking more than it
// has rules. Labels count markings from 0 and steps from 1, which makes "marking 1" the result of
// "step 1".
inline std::vector<std::pair<std::string, net_witness_t>> run_copies(const petri_net_t& net, const net_witness_t& w)
{
    std::vector<std::pair<std::string, net_witness_t>> out;
    for (std::size_t i = 0; i < w.markings.size(); ++i)
        for (auto& [what, m] : count_variants(net, w.markings[i], "marking " + std::to_string(i))) {
            net_witness_t x = w;
            x.markings[i] = m;
            out.emplace_back(what, x);
        }
    for (std::size_t i = 0; i < w.rules.size(); ++i) {
        const std::string step = "step " + std::to_string(i + 1);
        // A rule is named by its line. One with the step's own line is passed over, since that
        // copy would equal the original.
        for (const petri_transition_t& r : net.transitions)
            if (r.line != w.rules[i]) {
                net_witness_t x = w;
                x.rules[i] = r.line;
                out.emplace_back(step + ": the rule at line " + std::to_string(r.line), x);
            }
        net_witness_t x = w;
        x.rules[i] += 1000;
        out.emplace_back(step + ": a line with no rule", x);
        x = w;
        x.rules.erase(x.rules.begin() + static_cast<std::ptrdiff_t>(i));
        // The marking the step ends in goes with its rule, so the two lists still fit each other.
        // From markings m0, m1, m2 and rules r1, r2, dropping step 1 leaves m0, m2 and r2.
        x.markings.erase(x.markings.begin() + static_cast<std::ptrdiff_t>(i + 1));
        out.emplace_back(step + " dropped", x);
        x = w;
        x.rules.insert(x.rules.begin() + static_cast<std::ptrdiff_t>(i), w.rules[i]);
        // Both lists grow together: repeating step 1 of the same run gives r1, r1, r2 and m0, m1,
        // m1, m2.
        x.markings.insert(x.markings.begin() + static_cast<std::ptrdiff_t>(i + 1), w.markings[i + 1]);
        out.emplace_back(step + " repeated", x);
    }
    for (const petri_cone_t& c : net.cones)
        if (c.line != w.cone) {
            net_witness_t x = w;
            x.cone = c.line;
            out.emplace_back("the cone at line " + std::to_string(c.line), x);
        }
    net_witness_t x = w;
    x.cone += 1000;
    out.emplace_back("a line with no cone", x);
    return out;
}

// Tampered stages of one ruled group.
inline void stage_copies(const petri_net_t& net, const net_certificate_t& c, std::size_t g,
                         std::vector<std::pair<std::string, net_certificate_t>>& out)
{
    const std::string group = "ruled group " + std::to_string(g + 1) + ", ";
    const std::vector<net_stage_text_t>& stages = c.ruled[g].stages;
    // Takes the complete stage list, not one stage, and puts it into a new copy of the
    // certificate.
    const auto add = [&](const std::string& what, const std::vector<net_stage_text_t>& v) {
        net_certificate_t x = c;
        x.ruled[g].stages = v;
        out.emplace_back(group + what, x);
    };
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const std::string stage = "stage " + std::to_string(k + 1);
        std::vector<net_stage_text_t> v = stages;
        if (stages[k].weights)
            for (auto& [what, y] : count_variants(net, stages[k].weighed, stage + " weights")) {
                // Starting again from the original list keeps the previous variant's change out of
                // this one.
                v = stages;
                v[k].weighed = y;
                add(what, v);
            }
        for (std::size_t i = 0; i < stages[k].unmarked.size(); ++i) {
            v = stages;
            v[k].unmarked.erase(v[k].unmarked.begin() + static_cast<std::ptrdiff_t>(i));
            add(stage + ": an unmarked place dropped", v);
        }
        // The weights flag tells which list a stage gains entries in: weighed through
        // count_variants above, unmarked here. Names already listed are skipped, as they would
        // only be doubled.
        if (!stages[k].weights)
            for (const std::string& p : net.places)
                if (std::find(stages[k].unmarked.begin(), stages[k].unmarked.end(), p) == stages[k].unmarked.end()) {
                    v = stages;
                    v[k].unmarked.push_back(p);
                    add(stage + ": " + p + " named unmarked", v);
                }
        v = stages;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
        add(stage + " dropped", v);
        v = stages;
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(k), stages[k]);
        add(stage + " repeated", v);
        // The last stage has no next one, so three stages give two swaps.
        if (k + 1 < stages.size()) {
            v = stages;
            std::swap(v[k], v[k + 1]);
            add(stage + " swapped with the next", v);
        }
    }
    std::vector<net_stage_text_t> v = stages;
    v.insert(v.begin(), net_stage_text_t{});
    add("an empty unmarked stage first", v);
    for (const std::string& p : net.places) {
        v = stages;
        // The braces fill the flag, the unmarked names and the weighed pairs in that order, so
        // they depend on the member order of net_stage_text_t.
        v.push_back({false, {p}, {}});
        add(p + " named unmarked in a stage appended", v);
        v = stages;
        v.push_back({true, {}, {{p, 1}}});
        add("a stage weighing " + p + " appended", v);
    }
}

inline std::vector<std::pair<std::string, net_certificate_t>> certificate_copies(const petri_net_t& net,
                                                                                 const net_certificate_t& c)
{
    std::vector<std::pair<std::string, net_certificate_t>> out;
    for (std::size_t i = 0; i < c.basis.size(); ++i) {
        const std::string marking = "basis marking " + std::to_string(i + 1);
        net_certificate_t x = c;
        x.basis.erase(x.basis.begin() + static_cast<std::ptrdiff_t>(i));
        out.emplace_back(marking + " dropped", x);
        for (auto& [what, m] : count_variants(net, c.basis[i], marking)) {
            x = c;
            x.basis[i] = m;
            out.emplace_back(what, x);
            x = c;
            // The same variant is used twice: once in place of the original marking, once beside
            // it. For a basis B1, B2 and a variant V of B1 the copies hold V, B2 and then B1, B2,
            // V.
            x.basis.push_back(m);
            out.emplace_back(what + ", as one more marking", x);
        }
    }
    net_certificate_t x = c;
    // The added marking lists no place at all, so it lies below every other marking.
    x.basis.emplace_back();
    out.emplace_back("the empty marking added", x);
    for (std::size_t g = 0; g < c.ruled.size(); ++g) {
        const std::string group = "ruled group " + std::to_string(g + 1) + ", ";
        stage_copies(net, c, g, out);
        for (std::size_t i = 0; i < c.ruled[g].markings.size(); ++i) {
            x = c;
            x.ruled[g].markings.erase(x.ruled[g].markings.begin() + static_cast<std::ptrdiff_t>(i));
            // The label carries no marking number, so copies from one group can share it; it
            // describes a copy and does not identify it.
            out.emplace_back(group + "a ruled marking dropped", x);
            for (auto& [what, m] : count_variants(net, c.ruled[g].markings[i], group + "ruled marking")) {
                x = c;
                x.ruled[g].markings[i] = m;
                out.emplace_back(what, x);
            }
        }
        x = c;
        x.ruled.erase(x.ruled.begin() + static_cast<std::ptrdiff_t>(g));
        out.emplace_back(group + "dropped", x);
    }
    return out;
}

} // namespace tamper_net
