// pnml-dump: writes the net that kestrel's PNML reader reads from a file in
// the canonical text of tests/pnml/pnml_dump.py (places with their initial
// marking and name, transitions with their input and output weights per
// place, all sorted by id), rebuilt from the net model alone: a place's
// input weight is its guard, its output weight the guard plus the update's
// constant. The sweep compares the two texts for every net of the Model
// Checking Contest.
//
//   pnml-dump MODEL.pnml          the canonical text on standard output
//   pnml-dump --time MODEL.pnml   the read's size and seconds alone (bench/)
//
// Exit status 0, or 2 with the reader's message when it refuses the file.
#include "pnml/pnml_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

typedef std::map<std::string, std::uint64_t> weights_t; // place id -> weight

void write_weights(std::string& line, const char* word, const weights_t& weights)
{
    line += ' ';
    line += word;
    for (const auto& [place, weight] : weights)
        line += ' ' + place + '*' + std::to_string(weight);
}

std::string transition_line(const petri_net_t& net, const petri_transition_t& t)
{
    weights_t pre, post;
    for (const petri_atom_t& g : t.guards)
        pre[net.places.at(g.place)] = g.count;
    post = pre;
    for (const petri_update_t& u : t.updates) {
        if (!u.sources.empty())
            throw std::logic_error("transition " + t.id + ": an update with origins");
        post[net.places.at(u.place)] += static_cast<std::uint64_t>(u.constant);
    }
    std::erase_if(post, [](const auto& entry) { return entry.second == 0; });
    std::string line = "transition " + t.id;
    write_weights(line, "in", pre);
    write_weights(line, "out", post);
    return line;
}

void write_dump(const petri_net_t& net)
{
    std::vector<std::string> lines;
    std::vector<std::uint32_t> marking(net.places.size(), 0);
    for (const petri_init_t& i : net.init)
        marking.at(i.place) = i.count;
    for (std::size_t p = 0; p < net.places.size(); ++p)
        lines.push_back("place " + net.places[p] + " " + std::to_string(marking[p]) + " " +
                        (net.place_names.empty() ? net.places[p] : net.place_names.at(p)));
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> transitions;
    for (const petri_transition_t& t : net.transitions)
        transitions.push_back(transition_line(net, t));
    std::sort(transitions.begin(), transitions.end());
    for (const std::vector<std::string>* part : {&lines, &transitions})
        for (const std::string& line : *part)
            std::cout << line << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    const bool timed = argc == 3 && std::strcmp(argv[1], "--time") == 0;
    if (argc != 2 && !timed) {
        std::cerr << "usage: pnml-dump [--time] MODEL.pnml\n";
        return 1;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const petri_net_t net = read_pnml_file(argv[argc - 1]);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        if (!timed) {
            write_dump(net);
            return 0;
        }
        std::size_t guards = 0, updates = 0;
        for (const petri_transition_t& t : net.transitions) {
            guards += t.guards.size();
            updates += t.updates.size();
        }
        std::cout << net.places.size() << " places, " << net.transitions.size() << " transitions, " << guards
                  << " guards, " << updates << " updates, read in " << seconds.count() << " s\n";
    } catch (const pnml_error& e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
    return 0;
}
