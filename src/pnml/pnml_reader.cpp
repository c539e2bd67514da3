/*
 * Runs PNML text through fixed stages that share one source record and one reading: parse the XML,
 * walk the net, check arc ids, join arcs to transitions. A file is loaded into a local string and
 * text in memory is copied, because the parse writes into its buffer. Both then take the same
 * path.
 */
#include "pnml/pnml_reader.h"

#include "pnml/pnml_arcs.h"
#include "pnml/pnml_elements.h"
#include "pnml/pnml_file.h"
#include "pnml/pnml_net.h"
#include "pnml/xml_document.h"

#include <utility>

namespace {

// The net of the PNML text `text` (parsed in place), named `name` in
// messages.
petri_net_t read_pnml_buffer(std::string& text, const std::string& name, const std::function<bool()>& stop)
{
    pnml_source_t source;
    source.name = name;
    source.stop = stop;
    pugi::xml_document document;
    const pugi::xml_node root = parse_pnml_xml(source, text, document);
    pnml_reading_t reading;
    read_pnml_net(source, root, reading);
    reading.ids.check_arc_ids(source);
    // Joining waits until the whole net is read, so an arc may stand before the place it names.
    connect_pnml_arcs(source, reading);
    source.ask_stop();
    if (reading.named)
        reading.net.place_names = std::move(reading.names);
    return std::move(reading.net);
}

} // namespace

petri_net_t read_pnml_file(const std::string& path, const std::function<bool()>& stop)
{
    std::string text;
    if (!read_pnml_bytes(path, text, stop))
        throw pnml_error(unreadable_pnml_message(path));
    return read_pnml_buffer(text, path, stop);
}

petri_net_t read_pnml_text(std::string_view text, const std::string& name, const std::function<bool()>& stop)
{
    std::string copy(text);
    return read_pnml_buffer(copy, name, stop);
}
