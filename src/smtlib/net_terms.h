// Terms of a .spec net's markings for the SMT-LIB obligations
// (net_obligations.h): a marking is one Int term per place, m<p> for the
// marking an obligation is about. A rule is transcribed as it fires
// (netcert/net_rules.h's fire_rule), from the rules as the file states
// them: it fires from m when its guards hold and every place with a
// negative constant -c has c tokens; the constants are added, then each
// origin's tokens move to its update's place, all as terms in m.
//
// Invariant of upward_fun: its define-fun is registered with the writer
// before any call, over the places its markings mark, ascending.
#pragma once

#include "netcert/net_rules.h"
#include "smtlib/smt_writer.h"
#include "spec/spec_net.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace net_terms {

typedef std::function<std::string(unsigned)> terms_t; // a marking's tokens per place, as a term

std::string num(std::uint64_t v);
std::string m_var(unsigned p);

// A rule on a marking given as terms.
struct rule_terms_t {
    std::vector<std::string> fires;       // its guards and the tokens its decrements need
    std::map<unsigned, std::string> next; // the tokens after it, for every place it touches
};

rule_terms_t rule_terms(const petri_transition_t& r, const terms_t& m);
// The marking after the rule: `r.next`, and m on the places it does not touch.
terms_t next_terms(const rule_terms_t& r, const terms_t& m);
std::string rule_name(const petri_transition_t& r);

// Some initial marking: init's exact and least values, any number elsewhere.
std::string initial(const petri_net_t& net, const terms_t& m);
// m lies above x.
std::string covers(const marking_t& x, const terms_t& m);

// The upward closure of markings as one define-fun over the places they mark.
class upward_fun
{
public:
    upward_fun(smt_writer& w, const std::string& name, const std::vector<const marking_t*>& markings);
    std::string holds(const terms_t& m) const;
    // Whether the rule changes a place the closure reads.
    bool reads(const petri_transition_t& r) const;

private:
    std::string name_;
    std::vector<unsigned> params_;
};

} // namespace net_terms
