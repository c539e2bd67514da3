// Writes a contest instance's place/transition net as .spec files, one per
// coverability-shaped question whose cones name single places, so that the
// backward search and its relaxation can be run and measured on the
// contest's nets (bench/prune_budget.sh). A bench program run by hand, not
// one of kestrel's options; keep what it writes outside the repository.
//
//   pnml_to_spec INSTANCE_DIR EXAMINATION OUT_DIR
//
// EXAMINATION is ReachabilityCardinality or ReachabilityFireability. Places
// are renamed p0, p1, ... (PNML ids need not be .spec names); every place
// starts with exactly its initial marking. A question asked as AG of a
// downward-closed formula gets the cones of its negation: the .spec net's
// target is reachable exactly when that question's answer is FALSE. One
// line per file written: "<file> <question id> <cones> <flipped 0|1>".
#include "mcc/mcc_classify.h"
#include "mcc/mcc_examination.h"
#include "mcc/mcc_petri_target.h"
#include "mcc/mcc_property_reader.h"
#include "pnml/pnml_reader.h"
#include "spec/spec_text.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

void write_spec(const std::string& path, const petri_net_t& net)
{
    std::ofstream out(path);
    out << "vars";
    for (const std::string& p : net.places)
        out << " " << p;
    out << "\nrules\n";
    for (const petri_transition_t& t : net.transitions)
        out << "  " << spec_rule_text(net, t) << ";\n";
    out << "init " << spec_init_text(net) << "\ntarget";
    for (const petri_cone_t& c : net.cones)
        out << "\n  " << spec_cone_text(net, c);
    out << "\n";
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: pnml_to_spec INSTANCE_DIR EXAMINATION OUT_DIR" << std::endl;
        return 2;
    }
    const std::string dir = argv[1], exam = argv[2], out_dir = argv[3];
    try {
        petri_net_t net = read_pnml_file(dir + "/model.pnml");
        for (std::size_t p = 0; p < net.places.size(); ++p)
            net.places[p] = "p" + std::to_string(p);
        net.place_names.clear();
        const mcc_property_set_t set = mcc_read_property_file(dir + "/" + exam + ".xml", net);
        if (!set.ok()) {
            std::cerr << set.error << std::endl;
            return 1;
        }
        for (const mcc_question_t& q : set.questions) {
            const mcc_classification_t c = mcc_classify(net, q);
            if (c.shape != mcc_shape_t::coverability)
                continue;
            const auto cones = mcc_petri_cones(c.cones);
            if (!cones || cones->empty())
                continue;
            petri_net_t one = net;
            one.cones = *cones;
            const std::string path = out_dir + "/" + q.id + ".spec";
            write_spec(path, one);
            std::cout << path << " " << q.id << " " << cones->size() << " " << c.flipped << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
