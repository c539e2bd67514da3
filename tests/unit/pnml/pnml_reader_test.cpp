// The PNML reader on small texts: what it reads from each construct of a
// P/T net's file (weights, self-loops and read arcs, pages within pages,
// names, tool-specific data anywhere, references, files without initial
// markings), each net written out whole; a table of files it must refuse,
// each with its exact message; files that cannot be read; and the stop
// callback, asked while a large net is read.
#include "pnml/pnml_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Used both as the type of the nets written here and inside the expected messages, which quote it
// in full. Being a std::string rather than a char array, it lets the cases join literals to it
// with +.
const std::string ptnet = "http://www.pnml.org/version-2009/grammar/ptnet";

// A PNML file around `body`, which starts on line 5 inside the page "g".
std::string pnml_file(const std::string& body, const std::string& net_attributes = "type=\"" + ptnet + "\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\">\n"
           "<net id=\"n\" " +
           net_attributes + ">\n<page id=\"g\">\n" + body + "\n</page>\n</net>\n</pnml>\n";
}

// Both arguments are pasted in as they stand, without escaping, so a case can hand in references,
// further markup or broken text; an id with an ampersand has to come as "a&amp;b".
std::string place(const std::string& id, const std::string& inside = "")
{
    return "<place id=\"" + id + "\">" + inside + "</place>\n";
}
// The short form, without room for content; cases that need something inside a transition write
// the element out themselves.
std::string transition(const std::string& id) { return "<transition id=\"" + id + "\"/>\n"; }
// With `inside` empty the arc has no inscription, which the reader takes as weight 1. The ends are
// not checked here, so a case may name an unknown node, a page or the arc itself.
std::string arc(const std::string& id, const std::string& from, const std::string& to, const std::string& inside = "")
{
    return "<arc id=\"" + id + "\" source=\"" + from + "\" target=\"" + to + "\">" + inside + "</arc>\n";
}
// Here `name` is the tag of the label, such as "initialMarking" or "inscription". No newline
// follows, so a label stays on the line of the element it is put into; a case that wants the next
// label on a line of its own adds the break itself.
std::string label(const std::string& name, const std::string& text)
{
    return "<" + name + "><text>" + text + "</text></" + name + ">";
}

// The net as one text: "places ID=MARKING ...", "names NAME ..." when it
// has names, then "ID: guards | updates" per transition, in the model's
// order. An init entry that is not exact shows as ">=", a missing one as
// "?"; an update with origins would show them.
std::string written(const petri_net_t& net)
{
    // Starting from "?" keeps a place without an init entry visible instead of letting it pass for
    // one that starts at 0. The at() below throws when an entry names a place beyond the list,
    // which ends the test rather than writing out of bounds.
    std::vector<std::string> marking(net.places.size(), "?");
    for (const petri_init_t& i : net.init)
        marking.at(i.place) = (i.at_least ? ">=" : "=") + std::to_string(i.count);
    // For two places with 3 and 0 tokens this line becomes "places p=3 q=0": the marking already
    // carries its "=" or ">=", so nothing is put between it and the id.
    std::string text = "places";
    for (std::size_t p = 0; p < net.places.size(); ++p)
        text += " " + net.places[p] + marking[p];
    // A second entry for one place overwrites the first in `marking`, and only this count gives it
    // away. If a duplicate and a missing entry cancel out, the sizes agree, but the missing place
    // still shows its "?".
    if (net.init.size() != net.places.size())
        text += " (" + std::to_string(net.init.size()) + " init entries)";
    // An empty list is left out altogether, so an expected text without a "names" line also
    // demands that the reader stored no names, not that it stored the ids as names.
    if (!net.place_names.empty()) {
        text += "\nnames";
        for (const std::string& name : net.place_names)
            text += " " + name;
    }
    // Guards and updates are written in the order the model holds them, without sorting, so the
    // expected texts fix that order too. A transition with guard 2 on p that moves one token to q
    // reads "t: p>=2 | p-2 q+1".
    for (const petri_transition_t& t : net.transitions) {
        text += "\n" + t.id + ":";
        for (const petri_atom_t& g : t.guards)
            text += " " + net.places.at(g.place) + ">=" + std::to_string(g.count);
        // The bar is written even when one side is empty, so "t: p>=1 |" is a guard without an
        // update and "t: | x+1" an update without a guard.
        text += " |";
        for (const petri_update_t& u : t.updates) {
            // std::to_string brings its own minus sign, so only a positive constant needs a "+". A
            // constant of 0 would come out as "p0", which keeps a needless update on a self-loop
            // from going unnoticed.
            text += " " + net.places.at(u.place) + (u.constant > 0 ? "+" : "") + std::to_string(u.constant);
            // Each origin follows its update after a "<", as in "q+1<p". No expected text has one:
            // arcs only ever show up as guards and constants.
            for (unsigned s : u.sources)
                text += "<" + net.places.at(s);
        }
    }
    // No case expects this line, so a reader that made up a target cone would fail the comparison.
    if (!net.cones.empty())
        text += "\n(" + std::to_string(net.cones.size()) + " cones)";
    return text;
}

// One case that must be read. The members are filled in order by the brace lists below, so their
// order is part of how the tables are written.
struct reading_t {
    // Says what the case is about; it appears only in the trace of a failure.
    const char* what;
    std::string text;
    // The expected result in the exact spelling of written(), spaces and line breaks included.
    std::string net;
};

// Reads each case and compares the net it gives, written as written() does.
void expect_readings(const std::vector<reading_t>& cases)
{
    for (const reading_t& c : cases) {
        // The trace holds the whole file text, so a failure in a long table can be reproduced
        // without rebuilding the text from the helpers.
        SCOPED_TRACE(std::string(c.what) + "\n" + c.text);
        petri_net_t net;
        try {
            net = read_pnml_text(c.text, "t.pnml");
        } catch (const pnml_error& e) {
            // A refusal is reported and the loop goes on, so one bad case does not hide the rest.
            // Without the `continue`, the empty net would be compared as well and add a second,
            // misleading failure.
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(written(net), c.net);
    }
}

// Arcs, their weights and what a transition does with them.
TEST(PnmlReader, ReadsArcsAndTheirWeights)
{
    // The update is the weight out of the transition minus the weight into it, while the guard is
    // the weight in alone: 2 in and 2 out leave guard 2 and no update, 1 in and 3 out give guard 1
    // and +2. Parallel arcs are summed first, so 2 and 3 from p make p>=5 and p-5. The case with
    // 4294967295 needs a constant wider than 32 signed bits, since the update is its negative.
    expect_readings({
        {"weights, 1 when absent, white space around",
         pnml_file(place("p", label("initialMarking", " 3\n")) + place("q") + transition("t") +
                   arc("a1", "p", "t", label("inscription", "\n\t2 ")) + arc("a2", "t", "q")),
         "places p=3 q=0\nt: p>=2 | p-2 q+1"},
        {"a self-loop has its guard and no update",
         pnml_file(place("p") + transition("t") + arc("a1", "p", "t", label("inscription", "2")) +
                   arc("a2", "t", "p", label("inscription", "2"))),
         "places p=0\nt: p>=2 |"},
        {"a read arc pair with more out than in: the guard and post - pre",
         pnml_file(place("p") + transition("t") + arc("a1", "p", "t") + arc("a2", "t", "p", label("inscription", "3"))),
         "places p=0\nt: p>=1 | p+2"},
        {"several arcs between one pair add up",
         pnml_file(place("p") + place("q") + transition("t") + arc("a1", "p", "t", label("inscription", "2")) +
                   arc("a2", "p", "t", label("inscription", "3")) + arc("a3", "t", "q") + arc("a4", "t", "q")),
         "places p=0 q=0\nt: p>=5 | p-5 q+2"},
        {"the largest marking and weight, 4294967295",
         pnml_file(place("p", label("initialMarking", "4294967295")) + transition("t") +
                   arc("a", "p", "t", label("inscription", "4294967295"))),
         "places p=4294967295\nt: p>=4294967295 | p-4294967295"},
        {"leading zeros",
         pnml_file(place("p", label("initialMarking", "007")) + transition("t") +
                   arc("a", "t", "p", label("inscription", "010"))),
         "places p=7\nt: | p+10"},
    });
}

// Pages, names and labels in any layout; tool-specific data ignored.
TEST(PnmlReader, ReadsPagesNamesAndLabelsInAnyLayout)
{
    // A nested page's nodes take their place where the page stands, hence first, inner, last. The
    // first case also has an arc ahead of both its ends, so ends can be looked up only once the
    // nodes are known. In the tool-specific case a place "ghost", a capacity and an inhibitor type
    // must leave no trace, although a capacity directly in a place is refused further down.
    expect_readings({
        {"pages within pages in document order, arcs before their places",
         pnml_file(arc("a", "inner", "t") + place("first") + "<page id=\"g2\">" + transition("t") +
                   "<page id=\"g3\"><name><text>deep</text></name>" + place("inner") + "</page>" + transition("u") +
                   "</page>" + place("last")),
         "places first=0 inner=0 last=0\nt: inner>=1 | inner-1\nu: |"},
        {"two pages side by side, places directly under the net too",
         "<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\"><net id=\"n\" type=\"" + ptnet + "\">" +
             place("x") + "<page id=\"a\">" + place("y") + "</page><page id=\"b\">" + transition("t") +
             arc("e", "t", "x") + "</page></net></pnml>",
         "places x=0 y=0\nt: | x+1"},
        {"names differing from ids; a place without a name has its id",
         pnml_file(place("p1", label("name", "idle")) + place("p2") + place("p3", label("name", "busy worker"))),
         "places p1=0 p2=0 p3=0\nnames idle p2 busy worker"},
        {"no names at all: no names", pnml_file(place("p1") + place("p2")), "places p1=0 p2=0"},
        {"labels and attributes in any order",
         pnml_file(std::string("<place id=\"p\"><initialMarking><graphics><offset x=\"1\" y=\"2\"/></graphics>"
                               "<text>2</text></initialMarking><name><text>P</text></name></place>") +
                   "<arc target=\"t\" source=\"p\" id=\"a\"><inscription><text>1</text><graphics/></inscription>"
                   "<graphics><position x=\"0\" y=\"0\"/></graphics></arc>" + transition("t")),
         "places p=2\nnames P\nt: p>=1 | p-1"},
        {"tool-specific data in the net, pages, places, transitions, arcs and labels is ignored, whatever it holds",
         "<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\">"
         "<net id=\"n\" type=\"" + ptnet + "\">"
         "<toolspecific tool=\"x\" version=\"1\"><place id=\"ghost\"/><arc id=\"z\" source=\"q\" target=\"q\"/>"
         "</toolspecific><page id=\"g\"><toolspecific tool=\"x\" version=\"1\"><size>3</size></toolspecific>"
         "<place id=\"p\"><toolspecific tool=\"x\" version=\"1\"><capacity>1</capacity></toolspecific>"
         "<initialMarking><text>1</text><toolspecific tool=\"y\" version=\"2\"><text>9</text></toolspecific>"
         "</initialMarking></place>"
         "<transition id=\"t\"><toolspecific tool=\"x\" version=\"1\"><rate>2</rate></toolspecific></transition>"
         "<arc id=\"a\" source=\"p\" target=\"t\"><toolspecific tool=\"x\" version=\"1\"><type value=\"inhibitor\"/>"
         "</toolspecific></arc></page></net><toolspecific tool=\"x\" version=\"1\"/></pnml>",
         "places p=1\nt: p>=1 | p-1"},
    });
}

// What a net leaves out, and the texts of labels: references, CDATA, encodings.
TEST(PnmlReader, ReadsDefaultsAndTheTextsOfLabels)
{
    // Ids are compared after decoding: "t&#38;" and "t&amp;" both become "t&", so the arc finds
    // its transition. A text is the sum of its pieces, which makes "1", a comment and "2" the
    // number 12, and white space around a CDATA number is dropped. The ISO-8859-1 case also leaves
    // out the namespace and the ids of net and page, all of which the reader accepts.
    expect_readings({
        {"no initial markings: every place starts with exactly 0",
         pnml_file(place("a") + place("b") + transition("t") + arc("x", "a", "t") + arc("y", "t", "b")),
         "places a=0 b=0\nt: a>=1 | a-1 b+1"},
        {"a transition without arcs, a place without arcs, a net without anything", pnml_file(transition("t")),
         "places\nt: |"},
        {"references decoded, CDATA and comments inside a text",
         pnml_file("<place id=\"a&amp;b\"><name><text>&lt;idle&gt; &#x41;&#66;&quot;&apos;</text></name>"
                   "<initialMarking><text>1<!-- ten -->2</text></initialMarking></place>" +
                   place("c", label("initialMarking", "<![CDATA[ 4 ]]>")) + transition("t&#38;") +
                   arc("x", "a&amp;b", "t&amp;", label("inscription", "&#51;"))),
         "places a&b=12 c=4\nnames <idle> AB\"' c\nt&: a&b>=3 | a&b-3"},
        {"plain arcs marked as such",
         pnml_file(place("p") + transition("t") + "<arc id=\"a\" source=\"p\" target=\"t\" type=\"normal\"/>" +
                   arc("b", "t", "p", "<type value=\"normal\"/>")),
         "places p=0\nt: p>=1 |"},
        {"a byte order mark, no declaration",
         "\xEF\xBB\xBF<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\"><net id=\"n\" type=\"" + ptnet +
             "\"><page id=\"g\">" + place("p") + "</page></net></pnml>",
         "places p=0"},
        {"ISO-8859-1 declared, ASCII alone in it",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><pnml><net type=\"" + ptnet + "\"><page>" + place("p") +
             "</page></net></pnml>",
         "places p=0"},
    });
}

// The message of reading `text`; empty when it is read.
std::string refusal_of(const std::string& text)
{
    // The net itself is dropped, as only the message matters. Exceptions other than pnml_error are
    // not caught and fail the calling test.
    try {
        read_pnml_text(text, "t.pnml");
    } catch (const pnml_error& e) {
        return e.what();
    }
    // Every expected message is non-empty, so a text that is read when it should be refused fails
    // the comparison in expect_refusals().
    return {};
}

// One case that must be refused, with its members in the order the brace lists give them.
struct refusal_t {
    const char* what;
    std::string text;
    // The whole message, compared character by character; rewording a message in the reader means
    // changing it here as well.
    std::string message;
};

// Each refusal names the file and the line ("t.pnml:LINE: ...") and says
// exactly what the reader cannot read.
void expect_refusals(const std::vector<refusal_t>& cases)
{
    // EXPECT rather than ASSERT lets the remaining cases of the table run after a mismatch, and
    // the text of the file is printed with each one.
    for (const refusal_t& c : cases)
        EXPECT_EQ(refusal_of(c.text), c.message) << c.what << "\n" << c.text;
}

// Other nets.
TEST(PnmlReader, RefusesOtherKindsOfNet)
{
    const std::string grammar = "http://www.pnml.org/version-2009/grammar/";
    const std::string p = place("p");
    expect_refusals({
        {"a symmetric net", pnml_file(p, "type=\"" + grammar + "symmetricnet\""),
         "t.pnml:3: net \"n\": coloured nets are not supported (type \"" + grammar +
             "symmetricnet\") (only P/T nets are read, type \"" + ptnet + "\")"},
        {"a high-level net", pnml_file(p, "type=\"" + grammar + "highlevelnet\""),
         "t.pnml:3: net \"n\": coloured nets are not supported (type \"" + grammar +
             "highlevelnet\") (only P/T nets are read, type \"" + ptnet + "\")"},
        {"another type", pnml_file(p, "type=\"http://example.org/timednet\""),
         "t.pnml:3: net \"n\": net type \"http://example.org/timednet\" is not supported (only P/T nets are read, "
         "type \"" + ptnet + "\")"},
        {"no type", pnml_file(p, ""),
         "t.pnml:3: net \"n\": no type attribute (only P/T nets are read, type \"" + ptnet + "\")"},
    });
}

// Arcs that are not plain.
TEST(PnmlReader, RefusesArcsThatAreNotPlain)
{
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"an inhibitor arc", pnml_file(p + t + "<arc id=\"a\" source=\"p\" target=\"t\" type=\"inhibitor\"/>"),
         "t.pnml:7: arc \"a\": an arc of type \"inhibitor\" (only plain arcs are read: no inhibitor, reset or read "
         "arcs)"},
        {"a reset arc as an element", pnml_file(p + t + arc("a", "p", "t", "<type value=\"reset\"/>")),
         "t.pnml:7: arc \"a\": an arc of type \"reset\" (only plain arcs are read: no inhibitor, reset or read arcs)"},
        {"a read arc as a label", pnml_file(p + t + arc("a", "p", "t", label("type", "read"))),
         "t.pnml:7: arc \"a\": an arc of type \"read\" (only plain arcs are read: no inhibitor, reset or read arcs)"},
        {"a type element without a value", pnml_file(p + t + arc("a", "p", "t", "<type/>")),
         "t.pnml:7: arc \"a\": a <type> without a value"},
    });
}

// Reference nodes.
TEST(PnmlReader, RefusesReferenceNodes)
{
    // The node that is referred to exists in each case, so the refusal is about the kind of
    // element and not about a dangling `ref`.
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"a reference place", pnml_file(p + "<referencePlace id=\"r\" ref=\"p\"/>"),
         "t.pnml:6: reference place \"r\": reference places and transitions are not supported"},
        {"a reference transition", pnml_file(t + "<referenceTransition id=\"r\" ref=\"t\"/>"),
         "t.pnml:6: reference transition \"r\": reference places and transitions are not supported"},
    });
}

// Arcs between the wrong nodes.
TEST(PnmlReader, RefusesArcsBetweenTheWrongNodes)
{
    // The reader tells apart three ways for an end to be wrong: a node of the same kind as the
    // other end, a page, which is named as such, and an id that belongs to no node. The arc's own
    // id falls under the last, though it does exist in the file. The line given is that of the
    // arc, not of the node it names.
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"place to place", pnml_file(p + place("q") + arc("a", "p", "q")),
         "t.pnml:7: arc \"a\": joins place \"p\" to place \"q\" (an arc joins a place and a transition)"},
        {"transition to transition", pnml_file(t + transition("u") + arc("a", "u", "t")),
         "t.pnml:7: arc \"a\": joins transition \"u\" to transition \"t\" (an arc joins a place and a transition)"},
        {"an unknown source", pnml_file(p + t + arc("a", "x", "t")),
         "t.pnml:7: arc \"a\": source \"x\" names no place or transition of the net"},
        {"a page as target", pnml_file(p + arc("a", "p", "g")),
         "t.pnml:6: arc \"a\": target \"g\" is a page, not a place or transition"},
        {"an arc as target", pnml_file(p + arc("a", "p", "a")),
         "t.pnml:6: arc \"a\": target \"a\" names no place or transition of the net"},
        {"no source", pnml_file(p + t + "<arc id=\"a\" target=\"t\"/>"), "t.pnml:7: arc \"a\": no source attribute"},
    });
}

// Ids.
TEST(PnmlReader, RefusesMissingAndRepeatedIds)
{
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"two places with one id", pnml_file(p + t + place("p")),
         "t.pnml:7: place \"p\": the id \"p\" is already that of the place on line 5"},
        {"a transition with a place's id", pnml_file(p + transition("p")),
         "t.pnml:6: transition \"p\": the id \"p\" is already that of the place on line 5"},
        {"a place with the net's id", pnml_file(place("n")),
         "t.pnml:5: place \"n\": the id \"n\" is already that of the net on line 3"},
        {"two arcs with one id", pnml_file(p + t + arc("a", "p", "t") + arc("a", "t", "p")),
         "t.pnml:8: arc \"a\": the id \"a\" is already that of the arc on line 7"},
        {"an arc, then a place with its id", pnml_file(t + arc("x", "t", "q") + place("x") + place("q")),
         "t.pnml:7: place \"x\": the id \"x\" is already that of the arc on line 6"},
        {"a place without an id", pnml_file("<place/>"), "t.pnml:5: <place> without an id"},
        {"an arc with an empty id", pnml_file(p + t + "<arc id=\"\" source=\"p\" target=\"t\"/>"),
         "t.pnml:7: <arc> without an id"},
    });
}

// Numbers.
TEST(PnmlReader, RefusesWeightsAndMarkingsThatAreNoCount)
{
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"a weight that is no number", pnml_file(p + t + arc("a", "p", "t", label("inscription", "two"))),
         "t.pnml:7: arc \"a\": weight \"two\" is not a number"},
        {"a negative weight", pnml_file(p + t + arc("a", "p", "t", label("inscription", "-1"))),
         "t.pnml:7: arc \"a\": weight \"-1\" is not a number"},
        {"a signed weight", pnml_file(p + t + arc("a", "p", "t", label("inscription", "+1"))),
         "t.pnml:7: arc \"a\": weight \"+1\" is not a number"},
        {"a fraction", pnml_file(p + t + arc("a", "p", "t", label("inscription", "1.5"))),
         "t.pnml:7: arc \"a\": weight \"1.5\" is not a number"},
        {"an empty weight", pnml_file(p + t + arc("a", "p", "t", label("inscription", " "))),
         "t.pnml:7: arc \"a\": weight \"\" is not a number"},
        {"two numbers", pnml_file(p + t + arc("a", "p", "t", label("inscription", "1 2"))),
         "t.pnml:7: arc \"a\": weight \"1 2\" is not a number"},
        {"weight 0", pnml_file(p + t + arc("a", "p", "t", label("inscription", "0"))),
         "t.pnml:7: arc \"a\": weight 0 (an arc's weight is at least 1)"},
        {"a weight past 32 bits", pnml_file(p + t + arc("a", "p", "t", label("inscription", "4294967296"))),
         "t.pnml:7: arc \"a\": weight 4294967296 does not fit in 32 bits (at most 4294967295)"},
        {"a marking past 32 bits", pnml_file(place("p", label("initialMarking", "99999999999999999999999"))),
         "t.pnml:5: place \"p\": initial marking 99999999999999999999999 does not fit in 32 bits (at most "
         "4294967295)"},
        {"a marking that is no number", pnml_file(place("p", label("initialMarking", "1e3"))),
         "t.pnml:5: place \"p\": initial marking \"1e3\" is not a number"},
        {"a long text is cut in the message",
         pnml_file(place("p", label("initialMarking", std::string(50, 'x')))),
         "t.pnml:5: place \"p\": initial marking \"" + std::string(40, 'x') + "...\" is not a number"},
        {"weights adding up past 32 bits",
         pnml_file(p + t + arc("a", "p", "t", label("inscription", "4294967295")) + arc("b", "t", "p") +
                   arc("c", "p", "t")),
         "t.pnml:9: arc \"c\": the arcs from place \"p\" to transition \"t\" weigh more than 4294967295 together"},
        {"an initial marking without text", pnml_file(place("p", "<initialMarking><graphics/></initialMarking>")),
         "t.pnml:5: place \"p\": <initialMarking> without a <text>"},
    });
}

// Elements a P/T net does not have, and labels given twice.
TEST(PnmlReader, RefusesElementsOutsideAPlaceTransitionNet)
{
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"a capacity", pnml_file(place("p", label("capacity", "1"))),
         "t.pnml:5: place \"p\": unknown element <capacity> (not part of a P/T net)"},
        {"a high-level marking", pnml_file(place("p", "<hlinitialMarking/>")),
         "t.pnml:5: place \"p\": unknown element <hlinitialMarking> (not part of a P/T net)"},
        {"a transition's condition", pnml_file("<transition id=\"t\"><condition/></transition>"),
         "t.pnml:5: transition \"t\": unknown element <condition> (not part of a P/T net)"},
        {"a declaration in the page", pnml_file("<declaration/>"),
         "t.pnml:5: page \"g\": unknown element <declaration> (not part of a P/T net)"},
        {"a prefixed element", pnml_file("<pnml:place id=\"p\"/>"),
         "t.pnml:5: page \"g\": unknown element <pnml:place> (not part of a P/T net)"},
        {"two initial markings",
         pnml_file(place("p", label("initialMarking", "1") + "\n" + label("initialMarking", "2"))),
         "t.pnml:6: place \"p\": a second <initialMarking>"},
        {"two inscriptions",
         pnml_file(p + t + arc("a", "p", "t", label("inscription", "1") + label("inscription", "1"))),
         "t.pnml:7: arc \"a\": a second <inscription>"},
        {"two texts", pnml_file(place("p", "<name><text>a</text><text>b</text></name>")),
         "t.pnml:5: place \"p\": a second <text> in <name>"},
        {"an element in a text", pnml_file(place("p", label("initialMarking", "<b>1</b>"))),
         "t.pnml:5: place \"p\": an element <b> inside the <text> of <initialMarking>"},
    });
}

// Files that are not PNML.
TEST(PnmlReader, RefusesFilesThatAreNotPnml)
{
    const std::string grammar = "http://www.pnml.org/version-2009/grammar/";
    // Several of these files leave out the namespace, which is accepted; only a different one is
    // refused. The last three have no element to point at, so their messages carry the file's name
    // without a line, and a file of white space is told apart from an empty one.
    expect_refusals({
        {"another XML document", "<?xml version=\"1.0\"?>\n<html><body/></html>",
         "t.pnml:2: not a PNML file (the document element is <html>, not <pnml>)"},
        {"another namespace", "<pnml xmlns=\"http://example.org/pnml\"><net/></pnml>",
         "t.pnml:1: not a PNML file (namespace \"http://example.org/pnml\", not "
         "\"http://www.pnml.org/version-2009/grammar/pnml\")"},
        {"no net", "<pnml xmlns=\"http://www.pnml.org/version-2009/grammar/pnml\">\n</pnml>",
         "t.pnml:1: a PNML file without a <net>"},
        {"two nets", "<pnml>\n<net id=\"a\" type=\"" + ptnet + "\"/>\n<net id=\"b\" type=\"" + ptnet + "\"/>\n</pnml>",
         "t.pnml:3: net \"b\": a second net in the file (only files with one net are read)"},
        {"something else under pnml", "<pnml><net type=\"" + ptnet + "\"/><page/></pnml>",
         "t.pnml:1: <pnml>: unknown element <page> (not part of a P/T net)"},
        {"plain text", "place p\n", "t.pnml: not a PNML file (no XML element in it)"},
        {"white space alone", " \n\t\n", "t.pnml: not a PNML file (no XML element in it)"},
        {"the empty file", "", "t.pnml: the file is empty"},
    });
}

// XML that is not well-formed, or not safe to read.
TEST(PnmlReader, RefusesXmlThatIsNotWellFormedOrNotSafe)
{
    const std::string p = place("p"), t = transition("t");
    expect_refusals({
        {"an element not closed", pnml_file(place("p") + "<transition id=\"t\">"),
         "t.pnml:7: not well-formed XML (Start-end tags mismatch)"},
        {"a broken tag", "<pnml>\n<net <\n</pnml>", "t.pnml:2: not well-formed XML (Error parsing start element tag)"},
        {"a second document element", "<pnml><net type=\"" + ptnet + "\"/></pnml>\n<pnml/>",
         "t.pnml:2: not well-formed XML (a second document element <pnml>)"},
        {"an attribute twice", pnml_file(p + t + "<arc id=\"a\" source=\"p\" source=\"t\" target=\"t\"/>"),
         "t.pnml:7: arc \"a\": not well-formed XML (attribute \"source\" given twice)"},
        {"entity declarations",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE pnml [\n<!ENTITY w \"2\">\n<!ENTITY big \"&w;&w;&w;&w;\">\n]>\n" +
             pnml_file(place("p", label("initialMarking", "&big;"))).substr(39),
         "t.pnml:2: a DOCTYPE declaration is refused (PNML has none; entity declarations and external references "
         "are never read)"},
        {"an external entity",
         "<!DOCTYPE pnml SYSTEM \"file:///etc/passwd\">\n<pnml><net type=\"" + ptnet + "\"/></pnml>",
         "t.pnml:1: a DOCTYPE declaration is refused (PNML has none; entity declarations and external references "
         "are never read)"},
        {"an undeclared entity", pnml_file(place("p", label("name", "&secret;"))),
         "t.pnml:5: place \"p\": \"&secret;\" is no reference XML knows (an undeclared entity or a stray \"&\")"},
        {"an undeclared entity in an attribute", pnml_file(place("&x;")),
         "t.pnml:5: place \"&x;\": \"&x;\" is no reference XML knows (an undeclared entity or a stray \"&\")"},
        {"a stray ampersand", pnml_file(place("p", label("name", "a & b"))),
         "t.pnml:5: place \"p\": \"& b\" is no reference XML knows (an undeclared entity or a stray \"&\")"},
        {"a reference to a character XML does not allow", pnml_file(place("p", label("name", "&#0;"))),
         "t.pnml:5: place \"p\": \"&#0;\" is no reference XML knows (an undeclared entity or a stray \"&\")"},
        {"a NUL byte", pnml_file(place("p", label("name", std::string("a\0b", 3)))),
         "t.pnml:5: a NUL byte (a PNML file is UTF-8 text; UTF-16 and UTF-32 files are not supported)"},
        {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<pnml/>",
         "t.pnml:1: encoding \"UTF-16\" is not supported (only UTF-8, US-ASCII and ISO-8859-1)"},
        {"ISO-8859-1 with a letter past ASCII",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<pnml><net type=\"" + ptnet +
             "\"><page><place id=\"p\"><name><text>caf\xE9</text></name></place></page></net></pnml>",
         "t.pnml:2: a non-ASCII character in a file declared ISO-8859-1 (only UTF-8 files may have them)"},
    });
}

// Covers read_pnml_file(): a path that does not exist, a path that is a folder, and then a real
// file that is first read and afterwards refused.
TEST(PnmlReader, NamesTheSystemsReasonForAFileItCannotRead)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("pnml_reader_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string missing = (folder / "missing.pnml").string();
    // The texts in parentheses are the system's own for a missing file and for a folder, so these
    // expectations hold on POSIX platforms that word them this way. The path is quoted exactly as
    // it was passed in.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {missing, "cannot read from input file " + missing + " (No such file or directory)"},
        {folder.string(), "cannot read from input file " + folder.string() + " (Is a directory)"},
    };
    for (const auto& [path, message] : cases) {
        try {
            read_pnml_file(path);
            ADD_FAILURE() << path << " was read";
        } catch (const pnml_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // A file is read as its text is.
    const std::string path = (folder / "net.pnml").string();
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before it is read. A named stream still open at that point could leave the text in
    // its buffer.
    std::ofstream(path) << pnml_file(place("p", label("initialMarking", "2")));
    EXPECT_EQ(written(read_pnml_file(path)), "places p=2");
    std::ofstream(path, std::ios::trunc) << pnml_file(place("p") + place("p"));
    try {
        read_pnml_file(path);
        ADD_FAILURE() << "a duplicate id was read";
    } catch (const pnml_error& e) {
        EXPECT_EQ(std::string(e.what()), path + ":6: place \"p\": the id \"p\" is already that of the place on line 5");
    }
    // Removes the folder with the file in it; the checks above are EXPECTs, so a failed comparison
    // does not skip this step.
    fs::remove_all(folder);
}

// A net of `places` places in a chain of transitions, each place's
// transition moving its token on.
std::string chain_net(unsigned places)
{
    // Four elements per place: place, transition, arc in and arc out, with ids told apart by their
    // first letter. The modulo sends the last transition back to p0, closing the chain into a
    // ring, so no arc names a place that does not exist. With 0 places the loop does not run and
    // the modulo is never reached.
    std::string body;
    for (unsigned i = 0; i < places; ++i)
        body += place("p" + std::to_string(i)) + transition("t" + std::to_string(i)) +
                arc("i" + std::to_string(i), "p" + std::to_string(i), "t" + std::to_string(i)) +
                arc("o" + std::to_string(i), "t" + std::to_string(i), "p" + std::to_string((i + 1) % places));
    return pnml_file(body);
}

TEST(PnmlReader, AsksTheStopCallbackThroughoutAndEndsWhenItSaysSo)
{
    // Large enough for the callback to be asked many times: in whole numbers the bound below is
    // 80000 / 4096 = 19 plus 40000 / 4096 = 9, so at least 28 calls. It also puts the tenth call,
    // used further down, within reach.
    const std::string text = chain_net(20000); // 80000 elements
    unsigned asked = 0;
    // This callback only counts and always answers no, so the read must run to its end and give
    // the complete net.
    const petri_net_t net = read_pnml_text(text, "t.pnml", [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(net.transitions.size(), 20000u);
    // At least once per 4096 elements of the walk, and once per arc joined.
    EXPECT_GE(asked, 80000u / 4096 + 40000u / 4096);

    // `asked` is the number of the last call in a full read, so stopping there checks that even
    // the final answer is obeyed. This relies on the same text leading to the same number of calls
    // each time.
    for (const unsigned stop_at : {1u, 2u, 10u, asked}) {
        unsigned calls = 0;
        try {
            // The increment comes first, so the call being answered is counted and stop_at 1 stops
            // at the very first question.
            read_pnml_text(text, "t.pnml", [&] { return ++calls >= stop_at; });
            ADD_FAILURE() << "not stopped at call " << stop_at;
        } catch (const pnml_stopped& e) {
            // Stopping is reported with pnml_stopped and a message without a line, since nothing
            // is wrong with the file.
            EXPECT_EQ(std::string(e.what()), "reading t.pnml was stopped");
            // An equal count shows that the reader did not ask again after the first yes; with >=
            // in the callback, any further question would get the same answer and only raise the
            // count.
            EXPECT_EQ(calls, stop_at);
        }
    }
}

} // namespace
