/*
 * Walks a parsed PNML document and hands each place, transition and arc to its reader. The root,
 * the single net and its type are checked first, so a file of the wrong kind is refused before
 * anything is built. A loop with its own stack then visits the children of the net and of its
 * pages. Afterwards the arcs are still unresolved, and connecting them and checking their ids has
 * to wait until the walk is done.
 */
#include "pnml/pnml_net.h"

#include "pnml/pnml_labels.h"

#include <string>
#include <vector>

namespace {

// The one <net> of <pnml>.
pugi::xml_node the_net(pnml_source_t& source, pugi::xml_node root)
{
    if (!is_named(root, "pnml"))
        refuse(source, root,
               "not a PNML file (the document element is <" + std::string(root.name()) + ">, not <pnml>)");
    std::string_view space;
    // A root without this attribute is accepted; only a different namespace is refused.
    if (read_attribute(source, root, "xmlns", space) && space != pnml_namespace)
        refuse(source, root,
               "not a PNML file (namespace \"" + std::string(space) + "\", not \"" + std::string(pnml_namespace) +
                   "\")");
    pugi::xml_node net;
    // The scan runs on past the net it found, so that a second net or an unknown element after it
    // is still refused.
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element || is_named(child, "toolspecific"))
            continue;
        if (!is_named(child, "net"))
            refuse_unknown(source, root, child);
        if (net)
            refuse(source, child,
                   element_subject(child) + ": a second net in the file (only files with one net are read)");
        net = child;
    }
    if (!net)
        refuse(source, root, "a PNML file without a <net>");
    return net;
}

void check_net_type(pnml_source_t& source, pugi::xml_node net)
{
    std::string_view view;
    const std::string wanted = std::string("(only P/T nets are read, type \"") + pnml_ptnet_type + "\")";
    if (!read_attribute(source, net, "type", view))
        refuse(source, net, element_subject(net) + ": no type attribute " + wanted);
    const std::string type(view);
    if (type == pnml_ptnet_type)
        return;
    // These three types differ from other unsupported ones only in the message they get.
    const std::string grammar = "http://www.pnml.org/version-2009/grammar/";
    if (type == grammar + "symmetricnet" || type == grammar + "highlevelnet" || type == grammar + "pt-hlpng")
        refuse(source, net,
               element_subject(net) + ": coloured nets are not supported (type \"" + type + "\") " + wanted);
    refuse(source, net, element_subject(net) + ": net type \"" + type + "\" is not supported " + wanted);
}

// One element of the net or of a page; returns whether it is a page, whose
// elements come next.
bool read_element(pnml_source_t& source, pugi::xml_node owner, pugi::xml_node node, pnml_reading_t& reading)
{
    if (is_named(node, "place")) {
        read_place(source, node, reading);
    } else if (is_named(node, "transition")) {
        read_transition(source, node, reading);
    } else if (is_named(node, "arc")) {
        read_arc(source, node, reading);
    } else if (is_named(node, "page")) {
        // A page may lack an id, unlike a place, transition or arc. One that is given is
        // registered, so that it clashes with an equal id elsewhere.
        const std::string_view id = read_id(source, node, false);
        if (!id.empty())
            reading.ids.add(source, id, {pnml_kind_t::page, 0, node});
        // A page's children go through this same function, so a page may hold whatever the net
        // may, further pages included.
        return true;
    } else if (is_named(node, "referencePlace") || is_named(node, "referenceTransition")) {
        refuse(source, node, element_subject(node) + ": reference places and transitions are not supported");
    } else if (!is_named(node, "name") && !is_named(node, "graphics") && !is_named(node, "toolspecific")) {
        refuse_unknown(source, owner, node);
    }
    // Names, graphics and tool-specific data end up here as well, and as the answer is false their
    // children are not visited.
    return false;
}

} // namespace

void read_pnml_net(pnml_source_t& source, pugi::xml_node root, pnml_reading_t& reading)
{
    const pugi::xml_node net = the_net(source, root);
    check_net_type(source, net);
    const std::string_view id = read_id(source, net, false);
    if (!id.empty())
        reading.ids.add(source, id, {pnml_kind_t::net, 0, net});
    // The next element of the net and of every page open around it: the
    // pages in document order, without recursion however deep they nest.
    std::vector<pugi::xml_node> next{net.first_child()};
    // The top of the stack is the next node to look at, and a null node means its level is
    // finished. For a net with page A, holding place p and page B with place q, followed by place
    // r, the order is A, p, B, q, r.
    while (!next.empty()) {
        const pugi::xml_node node = next.back();
        if (!node) {
            next.pop_back();
            continue;
        }
        // The sibling is stored before the page's children are pushed, so that the walk resumes
        // behind the page once they are done. An empty page pushes a null node, which the next
        // round pops.
        next.back() = node.next_sibling();
        if (node.type() != pugi::node_element)
            continue;
        source.tick();
        if (read_element(source, node.parent(), node, reading))
            next.push_back(node.first_child());
    }
}
