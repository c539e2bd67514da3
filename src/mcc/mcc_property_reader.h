// The reader of the contest's property files (ReachabilityCardinality.xml,
// ReachabilityFireability.xml, UpperBounds.xml): a `property-set` in the
// namespace http://mcc.lip6.fr/ of `property` elements, each an `id`, an
// optional `description` and a `formula`: `exists-path`/`finally` or
// `all-paths`/`globally` over a state formula of `conjunction`,
// `disjunction`, `negation`, `integer-le` (of `integer-constant` and
// `tokens-count` of `place`s) and `is-fireable` (of `transition`s), or a
// `place-bound` of `place`s. Names are the net's place ids and transition
// ids.
//
// Invariant: a question that cannot be read (an unknown element, an
// attribute, stray text, a name the net lacks, a place named twice in one
// sum, an empty list, a constant above 2^62, nesting deeper than the
// limit) is kept with its refusal, and the file's other questions are read
// all the same; only a file that is no property set at all (or the XML
// rules of mcc_xml_document.h) gives an error and no questions.
#pragma once

#include "mcc/mcc_question.h"
#include "petri/petri_net.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using mcc_stop_t = std::function<bool()>; // true: stop reading

// A stop callback lets the caller give up on a huge file.
struct mcc_read_options_t {
    mcc_stop_t stop;              // asked before parsing and before each question
    std::size_t max_depth = 256;  // nesting of a formula's elements
};

struct mcc_property_set_t {
    std::vector<mcc_question_t> questions;
    std::string error;    // the whole file refused, or not read to its end; empty otherwise
    bool stopped = false; // the stop callback ended the reading: the questions read so far

    bool ok() const { return error.empty(); }
};

mcc_property_set_t mcc_read_properties(std::string_view text, const petri_net_t& net,
                                       const mcc_read_options_t& options = {});

mcc_property_set_t mcc_read_property_file(const std::string& path, const petri_net_t& net,
                                          const mcc_read_options_t& options = {});
