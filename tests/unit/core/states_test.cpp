// Forward and backward states: covering order, hashing, text forms, parsing,
// omega instantiation and the interactive reader.
#include "core/bstate.h"
#include "core/hash.h"
#include "core/ostate.h"
#include "core/types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds a forward state from lists that may be unsorted; the first list holds the bounded locals
// with repeats, the second the unbounded ones.
OState ostate(unsigned shared, std::vector<unsigned> bounded, std::vector<unsigned> unbounded = {})
{
    return OState(shared, bounded.begin(), bounded.end(), unbounded.begin(), unbounded.end());
}

template <class T> std::string text(const T& s)
{
    std::ostringstream os;
    os << s;
    return os.str();
}

// Sets the static dimensions that consistent() reads, and clears them on leaving the test, even
// when an assertion returns early. It resets them to 0 and not to their former values, so two
// guards must not be nested.
struct dims_guard_t {
    dims_guard_t(std::size_t S, std::size_t L)
    {
        BState::S = OState::S = S;
        BState::L = OState::L = L;
    }
    ~dims_guard_t() { BState::S = BState::L = OState::S = OState::L = 0; }
};

} // namespace

TEST(OStateOrder, TableOfPairs)
{
    struct case_t {
        const char* name;
        OState a, b;
        bool a_le_b, b_le_a, equal;
    };
    OState moved = ostate(0, {1, 2}, {3});
    // The four fields changed below differ between the two copies, yet order, equality and hash
    // must treat the copies as the same state.
    OState other_bookkeeping = moved;
    other_bookkeeping.parent = &moved;
    other_bookkeeping.accel_from = &moved;
    other_bookkeeping.via_broadcast = true;
    other_bookkeeping.depth = 7;
    // A state is below another when the shared states agree and the other has room for its locals.
    // Bounded locals are compared with their counts, so three copies of 1 do not fit under two. An
    // unbounded local has room for any count of itself, but no finite count has room for an
    // unbounded one.
    const std::vector<case_t> cases = {
        {"bookkeeping ignored", moved, other_bookkeeping, true, true, true},
        {"bounded below omega", ostate(0, {1}), ostate(0, {}, {1}), true, false, false},
        {"multiplicity", ostate(0, {1, 1, 1}), ostate(0, {1, 1}), false, true, false},
        {"different shared", ostate(0, {}), ostate(1, {}), false, false, false},
        {"different shared, same locals", ostate(0, {1}, {2}), ostate(1, {1}, {2}), false, false, false},
        {"omega covers many", ostate(0, {1, 2, 2, 2}), ostate(0, {1}, {2}), true, false, false},
        {"omega not covered by counts", ostate(0, {}, {2}), ostate(0, {2, 2, 2, 2}), false, true, false},
        {"disjoint locals", ostate(0, {1}), ostate(0, {2}), false, false, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a <= c.b, c.a_le_b);
        EXPECT_EQ(c.b <= c.a, c.b_le_a);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Holds for the states of this table because none has a local in both parts; the last
        // check of this test shows such a state failing.
        EXPECT_TRUE(c.a <= c.a);
        // Equal states must share a hash or a hash table would keep both. Unequal ones may
        // collide, so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(hash_value(c.a), hash_value(c.b));
        }
    }
    // A local bounded in one state and unbounded in the other hashes alike.
    EXPECT_EQ(hash_value(ostate(0, {1})), hash_value(ostate(0, {}, {1})));
    // The hash starts from the shared state and takes one step per local in the order 1, 1, 3, so
    // a repeated local counts each time.
    EXPECT_EQ(hash_value(ostate(4, {1, 1}, {3})), hash_step(hash_step(hash_step(hash_seed(4), 1), 1), 3));
    // A local in both parts of one state is never covered.
    EXPECT_FALSE(ostate(0, {1}, {1}) <= ostate(0, {}, {1}));
}

TEST(OStateText, Forms)
{
    OState s = ostate(0, {2, 1, 1}, {4, 3});
    s.depth = 5;
    // A bar introduces the bounded locals and a slash the unbounded ones, each part sorted. A part
    // without locals is left out together with its separator, down to a plain 3 for a state with
    // neither.
    EXPECT_EQ(text(s), "0|1,1,2/3,4");
    EXPECT_EQ(text(ostate(0, {}, {3, 4})), "0/3,4");
    EXPECT_EQ(text(ostate(0, {1, 1, 2})), "0|1,1,2");
    EXPECT_EQ(text(ostate(3, {})), "3");
    EXPECT_EQ(ostate(3, {}).str_id(), "s3_d0");
    // The label groups equal locals and writes their count as exponent: 1,1,2 becomes 1^2,2^1, and
    // an unbounded local gets omega.
    EXPECT_EQ(ostate(0, {1, 1, 2}, {3}).str_latex(), "$\\graphconf{0}{1^2,2^1,3^\\omega}$");
    OState t = ostate(0, {1, 1, 2}, {3});
    t.depth = 5;
    // The identifier repeats each local instead of counting it, marks it b or u by its part, and
    // ends with the depth.
    EXPECT_EQ(t.str_id(), "s0b1b1b2u3_d5");
    std::ostringstream silenced;
    silence(silenced);
    silenced << s;
    EXPECT_EQ(silenced.str(), "");
}

TEST(OStateConsistency, Table)
{
    // With these dimensions the shared states 0 and 1 and the locals 0 to 2 are in range.
    dims_guard_t dims(2, 3);
    EXPECT_TRUE(ostate(1, {0, 2}, {1}).consistent());
    // The largest 32-bit value is accepted as a shared state although it is not below S, whereas
    // 2, the first value past the range, is refused.
    EXPECT_TRUE(ostate(0xFFFFFFFFu, {0}).consistent());
    EXPECT_FALSE(ostate(2, {0}).consistent());
    EXPECT_FALSE(ostate(0, {3}).consistent());
    EXPECT_FALSE(ostate(0, {}, {3}).consistent());
    EXPECT_FALSE(ostate(0, {1}, {1}).consistent());
    // With S at 0 no ordinary shared state is in range, so even state 0 without locals fails.
    OState::S = 0;
    EXPECT_FALSE(ostate(0, {}).consistent());
}

TEST(OStateOmegas, Instantiations)
{
    struct case_t {
        OState s;
        unsigned k;
        std::vector<std::string> expected;
    };
    // Each result adds between one and k locals, drawn with repetition from the unbounded part, to
    // the bounded part. For {2,3} and k = 2 these are 2 and 3, then 2,2 and 2,3 and 3,3: smaller
    // additions first, then ascending. The order is part of the expectation.
    const std::vector<case_t> cases = {
        {ostate(0, {}, {5}), 2, {"0|5", "0|5,5"}},
        {ostate(1, {0}, {2, 3}), 2, {"1|0,2", "1|0,3", "1|0,2,2", "1|0,2,3", "1|0,3,3"}},
        {ostate(0, {}, {1, 2}), 1, {"0|1", "0|2"}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(text(c.s));
        std::vector<std::string> got;
        for (const OState& r : c.s.resolve_omegas(c.k)) {
            EXPECT_TRUE(r.unbounded.empty());
            got.push_back(text(r));
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(OStateReader, Table)
{
    struct case_t {
        std::string input;
        std::string expected; // text form, or "throws"
    };
    // The reader takes the shared state, the bounded and the unbounded locals as three fields
    // separated by any whitespace. Empty items between commas are skipped, so 1,1,,2 reads as
    // 1,1,2, while a stray character in a list throws.
    const std::vector<case_t> cases = {
        {"2 none 0", "2/0"},
        {"1 1,1,,2 none", "1|1,1,2"},
        {"0 3,1 2,2,4", "0|1,3/2,4"},
        {"4\nnone\nnone\n", "4"},
        {"0 1,x none", "throws"},
        {"0 none -1x", "throws"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.input);
        std::istringstream in(c.input);
        // The constructor prompts on standard output, so the capture has to begin before it runs.
        // It is collected after the catch, on both paths, because only one capture can be active
        // at a time.
        testing::internal::CaptureStdout();
        std::string got;
        try {
            got = text(OState(in));
        } catch (const std::exception&) {
            got = "throws";
        }
        const std::string prompts = testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, c.expected);
        // A failed read may end before the later prompts, so the full prompt text is required only
        // on success.
        if (got != "throws") {
            EXPECT_EQ(prompts, "Enter shared initial: Enter bounded locals (comma sep.) or 'none': "
                               "Enter unbounded locals (comma sep.) or 'none': ");
        }
    }
}

TEST(BStateText, ParseTable)
{
    struct case_t {
        std::string input;
        std::string printed; // or the error text
        bool valid;
    };
    // Fields are split at bars and empty ones skipped, so ||1||0 reads as 1|0; a field after the
    // second is ignored. Two fields are required. A stray character, even a carriage return, or a
    // number that does not fit 32 bits such as 4294967296 throws, and the message repeats the
    // whole input.
    const std::vector<case_t> cases = {
        {"1|0,1,1", "1|0,1,1", true},
        {"2|3,0,3", "2|0,3,3", true},
        {"1|0,,1", "1|0,1", true},
        {"1|0|7", "1|0", true},
        {"||1||0", "1|0", true},
        {"1", "invalid state string: 1", false},
        {"1|", "invalid state string: 1|", false},
        {"1|0,x", "invalid state string: 1|0,x", false},
        {"1|0,1\r", "invalid state string: 1|0,1\r", false},
        {"x|0", "invalid state string: x|0", false},
        {"1|4294967296", "invalid state string: 1|4294967296", false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.input);
        std::string got;
        try {
            BState s(c.input, false);
            EXPECT_EQ(s.type, BState::def);
            got = text(s);
        } catch (const std::runtime_error& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.printed);
    }
    // A string with no field at all is not an error: it gives a state of type invalid that prints
    // as nothing.
    for (const char* bars : {"", "|", "|||"}) {
        BState s(bars, false);
        EXPECT_EQ(s.type, BState::invalid);
        EXPECT_EQ(text(s), "");
        EXPECT_TRUE(s.local.empty());
    }
    // Passing true gives the parsed state its nb and bl parts, through which other tests set depth
    // and is_source.
    BState full("1|0", true);
    EXPECT_NE(full.nb, nullptr);
    EXPECT_NE(full.bl, nullptr);
}

TEST(BStateOrder, TableOfPairs)
{
    auto b = [](const char* t) { return BState(t, false); };
    struct case_t {
        BState x, y;
        bool x_le_y, y_le_x;
    };
    // Ordinary states compare only under the same shared state, by multiset inclusion: 0,1 fits
    // into 0,1,1, but 1,1 does not fit into 0,1. Locals written in another order make no
    // difference. The bot and top types decide the order before any content, so their shared state
    // 0 does not matter.
    const std::vector<case_t> cases = {
        {b("0|0,1"), b("0|0,1,1"), true, false},
        {b("0|1,1"), b("0|0,1"), false, false},
        {b("0|1"), b("1|1"), false, false},
        {b("2|0,1"), b("2|1,0"), true, true},
        {BState(0, false, BState::bot), b("3|1,2"), true, false},
        {b("3|1,2"), BState(0, false, BState::top), true, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(text(c.x) + " vs " + text(c.y));
        EXPECT_EQ(c.x <= c.y, c.x_le_y);
        EXPECT_EQ(c.y <= c.x, c.y_le_x);
    }
    EXPECT_EQ(text(BState(0, false, BState::bot)), "bot");
    EXPECT_EQ(text(BState(0, false, BState::top)), "top");

    // This forward state offers one thread in local 1 and any number in local 2, so 1,2,2,2 fits
    // while 1,1 does not.
    const OState o = ostate(0, {1}, {2});
    EXPECT_TRUE(b("0|1,2,2,2") <= o);
    EXPECT_TRUE(b("0|2") <= o);
    EXPECT_FALSE(b("0|1,1") <= o);
    EXPECT_FALSE(b("1|1") <= o);
    EXPECT_FALSE(b("0|2") <= ostate(0, {2}, {2})); // a local in both parts
}

TEST(BStateHash, ContentOnly)
{
    const BState bare("1|0,1,1", false);
    // Has the same content written in another order, plus the extra parts and a depth. Because
    // neither difference reaches equality or hash, a bare state can serve as a lookup key for a
    // full one.
    BState full("1|1,0,1", true);
    full.nb->depth = 3;
    EXPECT_TRUE(bare == full);
    // The pointer versions compare and hash what is pointed to, so two separate objects count as
    // equal here.
    EXPECT_TRUE(eqstr_p()(&bare, &full));
    EXPECT_EQ(husher()(bare), husher()(full));
    EXPECT_EQ(husher_p()(&bare), husher_p()(&full));
    EXPECT_FALSE(bare == BState("1|0,1", false));
    // The content hash, spelled out: seed shared + 0x9E3779B9, then one
    // mixing step per local in ascending order.
    std::uint64_t h = 1 + 0x9E3779B9ULL;
    for (std::uint64_t l : {0u, 1u, 1u})
        h ^= (h << 6) + (h >> 2) + 0x9E3779B9ULL + l;
    EXPECT_EQ(hash_value(bare), h);
}

TEST(BStateConsistency, Table)
{
    dims_guard_t dims(2, 3);
    EXPECT_TRUE(BState("1|0,2", false).consistent(BState::basic));
    // The largest 32-bit value is exempt from the range check here as well.
    EXPECT_TRUE(BState("4294967295|0", false).consistent(BState::basic));
    EXPECT_FALSE(BState("2|0", false).consistent(BState::basic));
    EXPECT_FALSE(BState("0|3", false).consistent(BState::basic));
    EXPECT_TRUE(BState("1|0", true).consistent(BState::full));
    BState::S = 0;
    EXPECT_FALSE(BState("0|0", false).consistent(BState::basic));
}

TEST(BStateText, IdentifiersAndLabels)
{
    // Built with true because the identifier reads the depth, and the label the source mark, from
    // nb.
    BState s("1|1,0,1", true);
    s.nb->depth = 2;
    EXPECT_EQ(s.id_str(), "s1l0l1l1_d2");
    EXPECT_EQ(s.str_latex(), "$\\graphconf{1}{0^1,1^2}$");
    // The source mark changes only the macro name in the label; the counts stay as they were.
    s.nb->is_source = true;
    EXPECT_EQ(s.str_latex(), "$\\graphqconf{1}{0^1,1^2}$");
    std::ostringstream silenced;
    silence(silenced);
    silenced << s;
    EXPECT_EQ(silenced.str(), "");
}
