// The PNML reader: a place/transition net of a PNML file (ISO/IEC 15909-2,
// type ptnet, as the Model Checking Contest ships its nets) into the one
// net model. Places and transitions keep the file's ids (what questions
// and witnesses name them by) in the order the file gives them, pages and
// pages within pages taken in document order; `place_names` holds the
// places' names (a place without a name has its id there) and is empty
// when no place has a name. Every place has an exact init entry, its
// initial marking (0 when the file gives none). A transition with input
// weights pre and output weights post has the guard `p >= pre(p)` for
// every input place and the constant `post(p) - pre(p)` for every place
// where it is not 0, guards and updates by place index. Several arcs
// between one place and one transition add up their weights. `cones` stays
// empty: the questions come from other files.
//
// Whatever the reader cannot read exactly is refused with a pnml_error
// naming the file, the line and the element (with its id where it has
// one): other net types, inhibitor, reset, read or other typed arcs,
// reference nodes, elements a P/T net does not have, arcs that do not join
// a place and a transition or name an unknown id, duplicate ids, weights
// and markings that are not numbers of 32 bits, more than one net, a file
// that is not well-formed XML or not PNML, a DOCTYPE (so that no entity is
// ever expanded and nothing outside the file is ever opened), a NUL byte.
#pragma once

#include "petri/petri_net.h"
#include "pnml/pnml_error.h"

#include <functional>
#include <string>
#include <string_view>

// Reads the net of the PNML file at `path`. `stop`, when given, is asked
// between blocks of the file and every few thousand elements; once it
// answers true the read ends with pnml_stopped.
petri_net_t read_pnml_file(const std::string& path, const std::function<bool()>& stop = {});

// The same for a PNML text in memory; `name` stands for the file's path in
// messages.
petri_net_t read_pnml_text(std::string_view text, const std::string& name = "(text)",
                           const std::function<bool()>& stop = {});
