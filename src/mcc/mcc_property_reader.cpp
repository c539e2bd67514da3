/*
 * Turns the XML text of a property file into questions whose places and transitions are indices
 * into the net. The root element settles the namespace prefix, the net supplies the name tables,
 * and each property is then converted by recursive descent over its elements. Whatever is
 * unexpected in that descent throws a refusal, which is caught at the level of one question and
 * becomes its text, so that the loop over the others goes on. Trouble with the file as a whole, or
 * a stop asked for by the caller, is reported in the set.
 */
#include "mcc/mcc_property_reader.h"

#include "mcc/mcc_file_text.h"
#include "mcc/mcc_xml_document.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

constexpr const char* mcc_namespace = "http://mcc.lip6.fr/";
// Far enough below 2^64 that the 1 added when a comparison is negated cannot wrap.
constexpr std::uint64_t max_constant = std::uint64_t{1} << 62;

// Thrown from the converter's methods and caught only in question(), so a method that may refuse
// must be called from within its try block.
struct refusal_t {
    std::string reason;
};

[[noreturn]] void refuse(std::string reason) { throw refusal_t{std::move(reason)}; }

std::string trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// The elements of one question, read with the prefix the file binds to the
// contest's namespace and the net's names.
struct converter_t {
    std::string prefix; // "" for the default namespace, else "name:"
    // Names to positions in net.places and net.transitions, the indices that formulas carry.
    std::unordered_map<std::string, unsigned> places, transitions;
    std::size_t max_depth = 0;

    std::string local_name(const pugi::xml_node& node) const
    {
        const std::string_view name = node.name();
        // The prefix contains its colon: with "m:" the name "m:place" gives "place", while "place"
        // and "m:x:place" are refused. With an empty prefix, a name holding a colon is refused.
        if (name.substr(0, prefix.size()) != prefix || name.find(':', prefix.size()) != std::string_view::npos)
            refuse("an element outside the contest's namespace: <" + std::string(name) + ">");
        return std::string(name.substr(prefix.size()));
    }

    // The element children, after checking that the node has no attribute
    // and no text of its own.
    std::vector<pugi::xml_node> elements(const pugi::xml_node& node) const
    {
        if (node.first_attribute())
            refuse("an attribute on <" + std::string(node.name()) + ">");
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // White space between elements is no text of its own, and nodes of other kinds, such
            // as comments, are passed over.
            if (child.type() == pugi::node_element)
                children.push_back(child);
            else if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) &&
                     !trimmed(child.value()).empty())
                refuse("text inside <" + std::string(node.name()) + ">");
        }
        return children;
    }

    // The text of an element that holds text alone.
    std::string text_of(const pugi::xml_node& node) const
    {
        if (node.first_attribute())
            refuse("an attribute on <" + std::string(node.name()) + ">");
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                refuse("an element inside <" + std::string(node.name()) + ">");
        std::string text = trimmed(node.text().get());
        if (text.empty())
            refuse("an empty <" + std::string(node.name()) + ">");
        return text;
    }

    // With a null `expected` an element of whatever name passes, and the caller must check the
    // name itself.
    pugi::xml_node only_child(const pugi::xml_node& node, const char* expected) const
    {
        const std::vector<pugi::xml_node> children = elements(node);
        if (children.size() != 1)
            refuse("<" + std::string(node.name()) + "> needs exactly one element, has " +
                   std::to_string(children.size()));
        if (expected && local_name(children.front()) != expected)
            refuse("<" + std::string(node.name()) + "> holds <" + std::string(children.front().name()) +
                   ">, expected <" + prefix + expected + ">");
        return children.front();
    }

    // The indices the children named `what` give, in the net's table.
    std::vector<unsigned> names(const pugi::xml_node& node, const char* what,
                                const std::unordered_map<std::string, unsigned>& table, bool repeat_allowed) const
    {
        std::vector<unsigned> indices;
        for (const pugi::xml_node& child : elements(node)) {
            if (local_name(child) != what)
                refuse("<" + std::string(node.name()) + "> holds <" + std::string(child.name()) + ">");
            const std::string name = text_of(child);
            const auto it = table.find(name);
            if (it == table.end())
                refuse("the net has no " + std::string(what) + " \"" + name + "\"");
            indices.push_back(it->second);
        }
        if (indices.empty())
            refuse("an empty <" + std::string(node.name()) + ">");
        // Sorting makes repeats neighbours, which both adjacent_find and unique need, and gives
        // the sorted, distinct list that a bound question promises.
        std::sort(indices.begin(), indices.end());
        // Merging a repeat would change a sum, p + p not being p, so it is refused there. In a
        // list of transitions naming one twice adds nothing, and the repeat is dropped below.
        if (!repeat_allowed && std::adjacent_find(indices.begin(), indices.end()) != indices.end())
            refuse("a place named twice in one <" + std::string(node.name()) + ">");
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        return indices;
    }

    mcc_sum_t integer(const pugi::xml_node& node) const
    {
        const std::string name = local_name(node);
        if (name == "tokens-count")
            return mcc_tokens(names(node, "place", places, false));
        if (name != "integer-constant")
            refuse("<" + std::string(node.name()) + "> is not an integer expression");
        const std::string digits = text_of(node);
        // Nineteen digits stay below 10^19 and so below 2^64, which keeps stoull from throwing.
        // The digit test excludes the signs that stoull would accept. Leading zeros count towards
        // the length.
        if (digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
            refuse("the integer constant \"" + digits + "\" is not a number from 0 to 2^62");
        const std::uint64_t value = std::stoull(digits);
        if (value > max_constant)
            refuse("the integer constant " + digits + " is above 2^62");
        return mcc_number(value);
    }

    mcc_formula_t junction(const pugi::xml_node& node, bool conjunction, std::size_t depth) const
    {
        std::vector<mcc_formula_t> children;
        for (const pugi::xml_node& child : elements(node))
            children.push_back(state(child, depth + 1));
        return conjunction ? mcc_and(std::move(children)) : mcc_or(std::move(children));
    }

    mcc_formula_t state(const pugi::xml_node& node, std::size_t depth) const
    {
        // Checked before the node is looked into, which bounds the mutual recursion with
        // junction(). Only state elements count as levels from here on, not the integer
        // expressions or names inside a leaf.
        if (depth > max_depth)
            refuse("a formula nested deeper than " + std::to_string(max_depth) + " elements");
        const std::string name = local_name(node);
        if (name == "conjunction" || name == "disjunction")
            return junction(node, name == "conjunction", depth);
        if (name == "negation")
            return mcc_not(state(only_child(node, nullptr), depth + 1));
        if (name == "is-fireable")
            return mcc_fireable(names(node, "transition", transitions, true));
        if (name == "integer-le") {
            const std::vector<pugi::xml_node> sides = elements(node);
            if (sides.size() != 2)
                refuse("<integer-le> needs two integer expressions, has " + std::to_string(sides.size()));
            return mcc_le(integer(sides[0]), integer(sides[1]));
        }
        // Since refuse() never returns, control cannot run off the end without a value.
        refuse("an unknown element <" + std::string(node.name()) + ">");
    }

    void formula(const pugi::xml_node& node, mcc_question_t& q) const
    {
        const pugi::xml_node top = only_child(node, nullptr);
        const std::string name = local_name(top);
        if (name == "place-bound") {
            q.ask = mcc_ask_t::place_bound;
            q.bound_places = names(top, "place", places, false);
            return;
        }
        if (name != "exists-path" && name != "all-paths")
            refuse("<" + std::string(top.name()) + "> is not a reachability or bound question");
        const bool exists = name == "exists-path";
        q.ask = exists ? mcc_ask_t::reachable : mcc_ask_t::invariant;
        // Ties the two elements together: `exists-path` over `globally`, or `all-paths` over
        // `finally`, is refused here.
        const pugi::xml_node temporal = only_child(top, exists ? "finally" : "globally");
        // The path element is level 1 and the temporal one level 2, so the state formula starts at
        // 3; a limit of 256 leaves it 254 levels.
        q.formula = state(only_child(temporal, nullptr), 3);
    }

    // One question; its refusal, if any, with the id when the id was read.
    mcc_question_t question(const pugi::xml_node& node) const
    {
        mcc_question_t q;
        try {
            // An empty handle tests false, which below means that no <formula> has been seen yet.
            pugi::xml_node formula_node;
            for (const pugi::xml_node& child : elements(node)) {
                const std::string name = local_name(child);
                // A second <id> or <formula> fails its own test and ends in the refusal, its name
                // not being "description". The empty id is a reliable sign of none read, because
                // text_of() refuses empty text. Descriptions may repeat, and their content is not
                // looked at.
                if (name == "id" && q.id.empty())
                    q.id = text_of(child);
                else if (name == "formula" && !formula_node)
                    formula_node = child;
                else if (name != "description")
                    refuse("an unexpected <" + std::string(child.name()) + "> in <property>");
            }
            if (q.id.empty())
                refuse("a property without <id>");
            if (!formula_node)
                refuse("a property without <formula>");
            // Converted only after all children were seen, so that a refused formula still carries
            // its id when <id> comes after <formula>.
            formula(formula_node, q);
        } catch (const refusal_t& r) {
            q.refusal = r.reason;
            // A refused question keeps the id and the kind of question as far as they were read,
            // but no formula and no places.
            q.formula = mcc_formula_t{};
            q.bound_places.clear();
        }
        return q;
    }
};

// The prefix bound to the contest's namespace on the root, or false when
// the root does not bind it.
bool namespace_prefix(const pugi::xml_node& root, std::string& prefix)
{
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        // The bound address decides, not the prefix chosen by the file: `xmlns` gives "",
        // `xmlns:m` gives "m:". The first matching attribute wins.
        if (std::string_view(a.value()) != mcc_namespace)
            continue;
        if (name == "xmlns") {
            prefix.clear();
            return true;
        }
        if (name.substr(0, 6) == "xmlns:") {
            prefix = std::string(name.substr(6)) + ":";
            return true;
        }
    }
    return false;
}

converter_t converter_for(const petri_net_t& net, std::size_t max_depth)
{
    converter_t c;
    c.max_depth = max_depth;
    // emplace keeps an existing entry, so of equal names the first index counts.
    for (unsigned p = 0; p < net.places.size(); ++p)
        c.places.emplace(net.places[p], p);
    for (unsigned t = 0; t < net.transitions.size(); ++t)
        if (!net.transitions[t].id.empty())
            c.transitions.emplace(net.transitions[t].id, t);
    return c;
}

} // namespace

mcc_property_set_t mcc_read_properties(std::string_view text, const petri_net_t& net,
                                       const mcc_read_options_t& options)
{
    mcc_property_set_t set;
    // Nodes are handles into this document and must not outlive it; the questions hold copies of
    // the strings they need.
    pugi::xml_document document;
    // Asked here because the parse below is a single call that the callback cannot interrupt.
    if (options.stop && options.stop()) {
        set.stopped = true;
        set.error = "the reading was stopped";
        return set;
    }
    if (!mcc_load_xml(text, document, set.error))
        return set;
    const pugi::xml_node root = document.document_element();
    converter_t c = converter_for(net, options.max_depth);
    // The order matters: the first test fills c.prefix, which the comparison of the root's name
    // and all later name checks use.
    if (!namespace_prefix(root, c.prefix) || std::string_view(root.name()) != c.prefix + "property-set") {
        set.error = "not a property set of the namespace " + std::string(mcc_namespace) + " (root <" +
                    root.name() + ">)";
        return set;
    }
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        // The error is set along with the flag, so ok() is false for a partial list even though
        // its questions are kept.
        if (options.stop && options.stop()) {
            set.stopped = true;
            set.error = "the reading was stopped";
            return set;
        }
        if (node.type() != pugi::node_element)
            continue;
        // An element of another name still takes its position in the list, as a question with an
        // empty id and a refusal.
        if (std::string_view(node.name()) == c.prefix + "property")
            set.questions.push_back(c.question(node));
        else
            set.questions.push_back({{}, {}, {}, {}, "an unexpected <" + std::string(node.name()) + "> in <property-set>"});
    }
    return set;
}

mcc_property_set_t mcc_read_property_file(const std::string& path, const petri_net_t& net,
                                          const mcc_read_options_t& options)
{
    std::string text;
    mcc_property_set_t set;
    if (!mcc_read_file(path, text, set.error))
        return set;
    return mcc_read_properties(text, net, options);
}
