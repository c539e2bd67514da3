// Seeded generator of small .spec nets for differential tests: guards and
// "true", increments, decrements, transfers and chained transfers with or
// without the updated place named, constants on origins, "x' = 0" alone and
// beside an agreeing statement; exact, parametric and unmentioned initial
// values; one or two target cones. A net is fully determined by its seed.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

class net_generator
{
public:
    explicit net_generator(std::uint32_t seed) : rng_(seed) {}

    std::string text()
    {
        const unsigned n = 2 + draw(3);
        std::ostringstream out;
        out << "vars";
        for (unsigned p = 0; p < n; ++p)
            out << " p" << p;
        out << "\nrules\n";
        for (unsigned r = 1 + draw(4); r > 0; --r)
            out << rule(n) << "\n";
        out << "init " << init(n) << "\ntarget\n";
        for (unsigned c = 1 + draw(2); c > 0; --c)
            out << cone(n) << "\n";
        return out.str();
    }

private:
    unsigned draw(unsigned bound) { return static_cast<unsigned>(rng_() % bound); }
    static std::string name(unsigned p) { return "p" + std::to_string(p); }

    // Where each place's tokens go: itself, or a place later in a random
    // order (so transfers never form a cycle). Statements take every form
    // the reader accepts: the updated place named on the right or not,
    // constants on any place (an origin's included), "x' = 0" alone (no
    // change) or beside a transfer into x or out of x (agreeing
    // statements), origins emptied explicitly or not, and the guard "true".
    std::string rule(unsigned n)
    {
        std::vector<unsigned> order(n);
        for (unsigned p = 0; p < n; ++p)
            order[p] = p;
        for (unsigned i = n; i > 1; --i)
            std::swap(order[i - 1], order[draw(i)]);
        const unsigned self = n;
        std::vector<unsigned> dest(n, self);
        for (unsigned i = 0; i + 1 < n; ++i)
            if (draw(8) < 3)
                dest[order[i]] = order[i + 1 + draw(n - i - 1)];
        std::string guards, updates;
        for (unsigned p = 0; p < n; ++p)
            if (draw(2) == 0)
                guards += (guards.empty() ? "" : ", ") + name(p) + " >= " + std::to_string(draw(3));
        if (draw(6) == 0)
            guards = guards.empty() ? "true" : "true, " + guards;
        const auto add = [&updates](const std::string& u) { updates += (updates.empty() ? " " : ", ") + u; };
        for (unsigned x = 0; x < n; ++x) {
            std::string origins;
            for (unsigned y = 0; y < n; ++y)
                if (dest[y] == x)
                    origins += (origins.empty() ? "" : " + ") + name(y);
            const int c = static_cast<int>(draw(5)) - 2;
            const std::string constant = c == 0 ? "" : (c < 0 ? " - " : " + ") + std::to_string(std::abs(c));
            if (!origins.empty())
                add(name(x) + "' = " + (draw(2) == 0 ? name(x) + " + " : "") + origins + constant);
            else if (c != 0)
                add(name(x) + "' = " + name(x) + constant);
            // "x' = 0" changes nothing; beside a statement it must agree with it.
            if (c == 0 && draw(dest[x] == self ? 6 : 2) == 0)
                add(name(x) + "' = 0");
        }
        return guards + " ->" + updates + ";";
    }

    std::string init(unsigned n)
    {
        std::string out;
        for (unsigned p = 0; p < n; ++p) {
            const unsigned k = draw(6);
            if (k == 5)
                continue; // unmentioned
            out += (out.empty() ? "" : ", ") + name(p) + (k == 0 ? " >= " : " = ") + std::to_string(draw(3));
        }
        return out;
    }

    std::string cone(unsigned n)
    {
        std::string out;
        for (unsigned p = 0; p < n; ++p)
            if (out.empty() || draw(2) == 0)
                out += (out.empty() ? "" : ", ") + name((p + draw(n)) % n) + " >= " + std::to_string(1 + draw(3));
        return out;
    }

    std::mt19937 rng_;
};
