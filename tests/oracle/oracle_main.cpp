// kestrel-oracle FILE.tts --target T [--i-shared N] [--i-local N] [--i-single] [--witness]
//
// Decides coverability with the oracle's backward fixpoint and prints
// "SAFE" or "UNSAFE". With --witness an UNSAFE verdict is followed by the
// initial thread count and the covering run, one transition per line.
// Exit status 0 on a verdict, 1 on bad arguments or input.
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "oracle.h"

namespace {

unsigned to_unsigned(const std::string& opt, const std::string& text) {
    unsigned long long v = 0;
    // The largest accepted value, 4294967295, has ten digits. The length limit keeps v at or below
    // 9999999999, so the 64-bit sum cannot wrap before the range check. Leading zeros count too:
    // 00000000001 is refused.
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) v = v * 10 + static_cast<unsigned>(c - '0');
    }
    // 4294967296 also has ten digits, so it passes the loop and is refused only by this
    // comparison.
    if (!ok || v > 0xffffffffULL)
        throw std::runtime_error(opt + " expects an unsigned number, got '" + text + "'");
    return static_cast<unsigned>(v);
}

int run(int argc, char** argv) {
    std::string file, target;
    unsigned i_shared = 0, i_local = 0;
    // have_target is separate from the text so that an explicit empty target gets past the usage
    // check and is rejected by parse_target with its own message.
    bool single = false, witness = false, have_target = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own i, so the consumed value is not examined again as an option or
        // file name.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--target") {
            target = value();
            have_target = true;
        } else if (a == "--i-shared") {
            i_shared = to_unsigned(a, value());
        } else if (a == "--i-local") {
            i_local = to_unsigned(a, value());
        } else if (a == "--i-single") {
            single = true;
        } else if (a == "--witness") {
            witness = true;
        } else if (a.size() > 1 && a[0] == '-') {
            throw std::runtime_error("unknown option " + a);
        } else if (file.empty()) {
            // A lone "-" also lands here and is opened as a file of that name, not as standard
            // input.
            file = a;
        } else {
            throw std::runtime_error("more than one input file");
        }
    }
    if (file.empty() || !have_target)
        throw std::runtime_error(
            "usage: kestrel-oracle FILE.tts --target T [--i-shared N] [--i-local N] [--i-single] "
            "[--witness]");

    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file);
    const oracle::System sys = oracle::parse_tts(in);
    const oracle::State t = oracle::parse_target(target, sys);
    // Throws if i_shared or i_local is out of range for sys; nothing has been printed by then, so
    // a failed run leaves standard output empty.
    const auto res = oracle::backward_coverable(sys, t, i_shared, i_local, single);

    std::cout << (res.coverable ? "UNSAFE" : "SAFE") << '\n';
    if (witness && res.witness) {
        std::cout << "initial threads " << res.witness->initial_threads << '\n';
        // Steps index sys.transitions in run order. There are none when the initial state already
        // covers the target.
        for (std::size_t k : res.witness->steps) {
            const auto& tr = sys.transitions[k];
            std::cout << tr.s1 << ' ' << tr.l1 << ' ' << oracle::separator(tr.kind) << ' ' << tr.s2
                      << ' ' << tr.l2 << '\n';
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kestrel-oracle: " << e.what() << '\n';
        return 1;
    }
}
