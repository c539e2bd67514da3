// The PNML reader on generated nets: each seed draws a place/transition net
// (markings, names, input and output weights, several arcs between one
// pair, self-loops) and writes it as a PNML file laid out at random
// (elements shuffled over a tree of pages, arcs before or after their
// ends, labels in either order, white space around numbers, weights of 1
// written or left out, graphics and tool-specific data sprinkled in). The
// net read must be the net drawn: places and transitions in the order the
// file gives them, each transition's guards and constants from the drawn
// weights.
#include "pnml/pnml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct drawn_net_t {
    std::vector<std::uint32_t> marking;
    std::vector<std::string> names;                    // "" for a place without a name
    std::vector<std::vector<std::uint32_t>> pre, post; // [transition][place]
};

class pnml_writer
{
public:
    explicit pnml_writer(std::uint32_t seed) : rng_(seed) {}

    drawn_net_t draw_net()
    {
        drawn_net_t net;
        const unsigned places = 1 + draw(6), transitions = draw(6);
        const bool named = draw(2);
        for (unsigned p = 0; p < places; ++p) {
            net.marking.push_back(draw(3) ? draw(4) : weight());
            net.names.push_back(named && draw(4) ? "n" + std::to_string(draw(100)) : "");
        }
        for (unsigned t = 0; t < transitions; ++t) {
            net.pre.emplace_back();
            net.post.emplace_back();
            for (unsigned p = 0; p < places; ++p) {
                net.pre.back().push_back(draw(3) ? 0 : weight());
                net.post.back().push_back(draw(3) ? 0 : draw(2) ? net.pre.back().back() : weight());
            }
        }
        return net;
    }

    // The file of `net`; `place_order` and `transition_order` get the
    // indices of its places and transitions in the order the file gives
    // them.
    std::string write(const drawn_net_t& net, std::vector<unsigned>& place_order,
                      std::vector<unsigned>& transition_order)
    {
        std::vector<std::string> elements;
        for (unsigned p = 0; p < net.marking.size(); ++p)
            elements.push_back(place_text(net, p));
        for (unsigned t = 0; t < net.pre.size(); ++t) {
            elements.push_back("<transition id=\"t" + std::to_string(t) + "\">" + noise() + "</transition>");
            for (unsigned p = 0; p < net.marking.size(); ++p) {
                add_arcs(elements, "p" + std::to_string(p), "t" + std::to_string(t), net.pre[t][p]);
                add_arcs(elements, "t" + std::to_string(t), "p" + std::to_string(p), net.post[t][p]);
            }
        }
        std::shuffle(elements.begin(), elements.end(), rng_);
        // Pages: page k > 0 lies in a page before it; every element in one.
        const unsigned pages = 1 + draw(4);
        std::vector<std::vector<std::string>> content(pages);
        for (const std::string& e : elements)
            content[draw(pages)].push_back(e);
        for (unsigned k = 1; k < pages; ++k) {
            auto& parent = content[draw(k)];
            parent.insert(parent.begin() + draw(static_cast<unsigned>(parent.size()) + 1), "page " + std::to_string(k));
        }
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\">\n"
                           "<net id=\"net\" type=\"http://www.pnml.org/version-2009/grammar/ptnet\">" +
                           noise() + "<name><text>drawn</text></name>\n";
        write_page(text, content, 0, place_order, transition_order);
        return text + "</net>\n</pnml>\n";
    }

private:
    unsigned draw(unsigned bound) { return static_cast<unsigned>(rng_() % bound); }

    // A weight: mostly small, sometimes one near 2^31 (two of them still fit
    // in 32 bits).
    std::uint32_t weight() { return draw(8) ? 1 + draw(3) : 2000000000u + draw(100000); }

    std::string number(std::uint32_t n)
    {
        static const char* const spaces[] = {"", " ", "\n\t", "  \n"};
        return spaces[draw(4)] + std::to_string(n) + spaces[draw(4)];
    }

    std::string noise()
    {
        switch (draw(4)) {
        case 0:
            return "<graphics><position x=\"1\" y=\"2\"/></graphics>";
        case 1:
            return "<toolspecific tool=\"gen\" version=\"1\"><place id=\"ghost\"/><text>9</text></toolspecific>";
        default:
            return "";
        }
    }

    std::string place_text(const drawn_net_t& net, unsigned p)
    {
        std::vector<std::string> labels{noise()};
        if (net.marking[p] || draw(2))
            labels.push_back("<initialMarking>" + noise() + "<text>" + number(net.marking[p]) +
                             "</text></initialMarking>");
        if (!net.names[p].empty())
            labels.push_back("<name><text>" + net.names[p] + "</text>" + noise() + "</name>");
        std::shuffle(labels.begin(), labels.end(), rng_);
        std::string text = "<place id=\"p" + std::to_string(p) + "\">";
        for (const std::string& l : labels)
            text += l;
        return text + "</place>";
    }

    // Arcs from `from` to `to` weighing `w` together: one, or two that split it.
    void add_arcs(std::vector<std::string>& elements, const std::string& from, const std::string& to, std::uint32_t w)
    {
        if (w == 0)
            return;
        std::vector<std::uint32_t> parts{w};
        if (w > 1 && draw(3) == 0) {
            const std::uint32_t first = 1 + static_cast<std::uint32_t>(rng_() % (w - 1));
            parts = {first, w - first};
        }
        for (const std::uint32_t part : parts) {
            const std::string inscription =
                part == 1 && draw(2) ? "" : "<inscription><text>" + number(part) + "</text></inscription>";
            elements.push_back("<arc id=\"a" + std::to_string(arcs_++) + "\" source=\"" + from + "\" target=\"" + to +
                               "\">" + noise() + inscription + "</arc>");
        }
    }

    void write_page(std::string& text, const std::vector<std::vector<std::string>>& content, unsigned k,
                    std::vector<unsigned>& place_order, std::vector<unsigned>& transition_order)
    {
        text += "<page id=\"page" + std::to_string(k) + "\">\n";
        for (const std::string& e : content[k]) {
            if (e.rfind("page ", 0) == 0) {
                write_page(text, content, static_cast<unsigned>(std::stoul(e.substr(5))), place_order,
                           transition_order);
                continue;
            }
            if (e.rfind("<place id=\"p", 0) == 0)
                place_order.push_back(static_cast<unsigned>(std::stoul(e.substr(12))));
            if (e.rfind("<transition id=\"t", 0) == 0)
                transition_order.push_back(static_cast<unsigned>(std::stoul(e.substr(17))));
            text += e + "\n";
        }
        text += "</page>\n";
    }

    std::mt19937 rng_;
    unsigned arcs_ = 0;
};

typedef std::vector<std::pair<unsigned, std::int64_t>> entries_t; // (place index, count or constant)

TEST(PnmlGenerated, EveryDrawnNetIsReadAsDrawnWhateverItsLayout)
{
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        pnml_writer writer(seed);
        const drawn_net_t drawn = writer.draw_net();
        std::vector<unsigned> place_order, transition_order;
        const std::string text = writer.write(drawn, place_order, transition_order);
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + text);
        ASSERT_EQ(place_order.size(), drawn.marking.size());
        petri_net_t net;
        ASSERT_NO_THROW(net = read_pnml_text(text, "drawn.pnml"));

        std::vector<unsigned> index(place_order.size()); // drawn place -> its index in the file's order
        std::vector<std::string> ids, names;
        bool named = false;
        for (unsigned i = 0; i < place_order.size(); ++i) {
            const unsigned p = place_order[i];
            index[p] = i;
            ids.push_back("p" + std::to_string(p));
            names.push_back(drawn.names[p].empty() ? ids.back() : drawn.names[p]);
            named = named || !drawn.names[p].empty();
        }
        EXPECT_EQ(net.places, ids);
        EXPECT_EQ(net.place_names, named ? names : std::vector<std::string>());
        ASSERT_EQ(net.init.size(), ids.size());
        for (unsigned i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(net.init[i].place, i);
            EXPECT_EQ(net.init[i].count, drawn.marking[place_order[i]]);
            EXPECT_FALSE(net.init[i].at_least);
        }
        EXPECT_TRUE(net.cones.empty());

        ASSERT_EQ(net.transitions.size(), transition_order.size());
        for (unsigned k = 0; k < transition_order.size(); ++k) {
            const unsigned t = transition_order[k];
            const petri_transition_t& read = net.transitions[k];
            EXPECT_EQ(read.id, "t" + std::to_string(t));
            entries_t guards, constants, read_guards, read_constants;
            for (unsigned i = 0; i < ids.size(); ++i) {
                const std::int64_t pre = drawn.pre[t][place_order[i]], post = drawn.post[t][place_order[i]];
                if (pre > 0)
                    guards.emplace_back(i, pre);
                if (post != pre)
                    constants.emplace_back(i, post - pre);
            }
            for (const petri_atom_t& g : read.guards)
                read_guards.emplace_back(g.place, g.count);
            for (const petri_update_t& u : read.updates) {
                read_constants.emplace_back(u.place, u.constant);
                EXPECT_TRUE(u.sources.empty());
            }
            EXPECT_EQ(read_guards, guards) << "transition t" << t;
            EXPECT_EQ(read_constants, constants) << "transition t" << t;
        }
    }
}

} // namespace
