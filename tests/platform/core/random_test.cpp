/*
 * Checks that seeded random draws replay exactly and that ids are formed, parsed and hashed in a
 * fixed way. The generator tests compare two sources fed the same seed: a second Rng, the global
 * Random functions or std::mt19937 itself. The order and number of calls matter throughout,
 * because a draw moves the generator on and shifts what follows. The id tests go from generated
 * bytes to text and back, and check that ids made without a generator are independent of the
 * global seed, while ids made from an Rng replay with it.
 */
#include "platform/core/random.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/guid.h"

namespace platform {
namespace {

// Takes three values per round, one from each kind of draw, so a count of 50 gives 150 floats. The
// integers stay below 1000 and convert to float exactly, so comparing two results with == loses
// nothing.
std::vector<float> Draws(Rng& rng, int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(rng.Value());
        out.push_back(static_cast<float>(rng.Range(0, 1000)));
        out.push_back(rng.Range(-5.0f, 5.0f));
    }
    return out;
}

TEST(RandomTest, SameSeedReplaysTheSameSequence) {
    Rng a(1234);
    Rng b(1234);
    Rng other(1235);
    const std::vector<float> first = Draws(a, 50);
    EXPECT_EQ(first, Draws(b, 50));
    EXPECT_NE(first, Draws(other, 50));

    a.InitState(1234);
    EXPECT_EQ(Draws(a, 50), first);

    // The global functions cannot be passed to Draws, so this loop repeats its three calls in the
    // same order. Swapping two of them would break the match with first.
    Random::InitState(1234);
    std::vector<float> global;
    for (int i = 0; i < 50; ++i) {
        global.push_back(Random::Value());
        global.push_back(static_cast<float>(Random::Range(0, 1000)));
        global.push_back(Random::Range(-5.0f, 5.0f));
    }
    EXPECT_EQ(global, first);
}

TEST(RandomTest, SeededValuesArePinnedAcrossPlatforms) {
    // Saved games replay from a seed, so the mapping from engine output to
    // values must not depend on the standard library. These come from the
    // first mt19937 outputs for seed 5489 (3499211612, 581869302, 3890346734).
    Rng rng(5489);
    // The quotient is about 0.8147. The divisor is 2^32 - 1, so the largest output maps to exactly
    // 1.
    EXPECT_FLOAT_EQ(rng.Value(), static_cast<float>(3499211612.0 / 4294967295.0));
    // Integer ranges take the output modulo the width of the range: here 581869302 % 10 gives 2.
    EXPECT_EQ(rng.Range(0, 10), static_cast<int>(581869302u % 10u));
    // The width is 200 and 3890346734 % 200 is 134, so the expected value is -100 + 134 = 34.
    EXPECT_EQ(rng.Range(-100, 100), -100 + static_cast<int>(3890346734u % 200u));
}

// Rng draws a fresh seed's first outputs without building its engine; every
// output must still be the engine's, whenever the engine is asked for.
TEST(RandomTest, DrawsMatchTheStandardEngineAcrossTheWayItIsBuilt) {
    // Range(INT_MIN, INT_MAX) hands back an output as it is (the one output
    // it rejects, 2^32 - 1, does not come up in these runs).
    const auto output = [](Rng& rng) {
        // Subtracting in 64 bits undoes the shift by INT_MIN without signed overflow: a result of
        // INT_MIN gives 0 and a result of -1 gives 2147483647.
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(rng.Range(INT_MIN, INT_MAX)) -
                                          INT_MIN);
    };
    // Where a run asks for the engine itself: never, first, just before,
    // at and after the last output drawn without it, and past a full state.
    for (const int engineAt : {-1, 0, 1, 226, 227, 228, 623, 624, 700}) {
        for (const std::uint32_t seed : {0u, 1u, 5489u, 0x80000000u, 0xffffffffu, 2654435769u}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", engine at " << engineAt);
            std::mt19937 reference(seed);
            Rng rng(seed);
            // 1300 outputs run past two full states of 624, so the comparison covers the engine's
            // own regeneration too.
            for (int i = 0; i < 1300; ++i) {
                const std::uint32_t expected = static_cast<std::uint32_t>(reference());
                // The second test keeps -1 meaning that the engine is not asked for; i >= -1 alone
                // would hold from the start. Once engineAt is reached, the rest of the run draws
                // from the engine directly, so it must have been handed over at the right
                // position.
                const std::uint32_t got = i >= engineAt && engineAt >= 0
                                              ? static_cast<std::uint32_t>(rng.Generator()())
                                              : output(rng);
                ASSERT_EQ(got, expected) << "output " << i;
            }
        }
    }
    // Seeded again part way, it starts over from the new seed.
    Rng rng(7);
    // 300 draws go past output 227, so the reseed below has to discard an engine that is already
    // in use as well as the position in it.
    for (int i = 0; i < 300; ++i) {
        output(rng);
    }
    (void)rng.Generator();
    rng.InitState(99);
    std::mt19937 reference(99);
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(output(rng), static_cast<std::uint32_t>(reference())) << "output " << i;
    }
}

TEST(RandomTest, IntRangeExcludesTheEndAndCoversTheRest) {
    Rng rng(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = rng.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The seven values are -3 to 3. The seed is fixed, so whether 2000 draws meet them all does
    // not vary from run to run.
    EXPECT_EQ(seen.size(), 7u);

    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(rng.Range(5, 6), 5);
    }
}

TEST(RandomTest, IntRangeEmptyReturnsMinWithoutDrawing) {
    Rng rng(42);
    Rng reference(42);
    // The reference generator makes no Range call. If an empty or reversed range used up an
    // output, the two Value results at the end would come from different positions.
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, -2), 5);
    EXPECT_EQ(rng.Value(), reference.Value());
}

TEST(RandomTest, IntRangeHandlesTheFullIntSpan) {
    Rng rng(3);
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int, so computing it as a signed
        // difference would overflow.
        const int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

TEST(RandomTest, FloatRangeStaysWithinInclusiveBounds) {
    Rng rng(11);
    // The extremes start at the wrong ends, so the first draws replace them and the final checks
    // rest on drawn values alone.
    float lo = 1;
    float hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = rng.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);

        // Neither 0.1 nor 0.3 is exact in binary, so rounding in the scaling could step just
        // outside the bounds.
        const float r = rng.Range(0.1f, 0.3f);
        ASSERT_GE(r, 0.1f);
        ASSERT_LE(r, 0.3f);
        // Unlike the integer form, which returns its first argument for reversed bounds, the float
        // form draws between them.
        const float reversed = rng.Range(2.0f, -2.0f);
        ASSERT_GE(reversed, -2.0f);
        ASSERT_LE(reversed, 2.0f);
    }
    // Spread over the whole interval, not stuck in part of it.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(rng.Range(3.0f, 3.0f), 3.0f);
}

TEST(RandomTest, ShuffleIsAReproduciblePermutation) {
    std::vector<int> deck(52);
    std::iota(deck.begin(), deck.end(), 0);
    std::vector<int> a = deck;
    std::vector<int> b = deck;
    // A fresh temporary per shuffle starts both from the same state; one shared Rng would carry on
    // and order b differently.
    Rng(99).Shuffle(a.begin(), a.end());
    Rng(99).Shuffle(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, deck);
    EXPECT_TRUE(std::is_permutation(a.begin(), a.end(), deck.begin()));

    // The global generator works with standard algorithms too.
    Random::InitState(1);
    // The standard leaves the way std::shuffle uses its generator to the library, so the resulting
    // order is not pinned here, just that no card is lost or doubled.
    std::shuffle(b.begin(), b.end(), Random::Generator());
    EXPECT_TRUE(std::is_permutation(b.begin(), b.end(), deck.begin()));
}

TEST(GuidTest, NewGuidHasCanonicalFormatAndVersionBits) {
    for (int i = 0; i < 20; ++i) {
        const Guid id = Guid::NewGuid();
        const std::string text = id.ToString();
        ASSERT_EQ(text.size(), 36u);
        for (std::size_t c = 0; c < text.size(); ++c) {
            if (c == 8 || c == 13 || c == 18 || c == 23) {
                ASSERT_EQ(text[c], '-') << text;
            } else {
                // The cast is needed because the cctype functions are undefined for negative char
                // values.
                ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(text[c])) &&
                            !std::isupper(static_cast<unsigned char>(text[c])))
                    << text;
            }
        }
        // Character 14 is the high half of byte 6 and character 19 the high half of byte 8. The
        // top two bits of byte 8 are binary 10, which leaves 8, 9, a or b as the digit.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(id.GetBytes()[6] >> 4, 4);
        EXPECT_EQ(id.GetBytes()[8] >> 6, 2);
    }
}

TEST(GuidTest, NewGuidIgnoresTheSeededGenerator) {
    std::unordered_set<Guid> ids;
    for (int i = 0; i < 100; ++i) {
        // Reseeding in each pass would make an id drawn from the global generator repeat, and the
        // set would end with one entry instead of 100.
        Random::InitState(5);
        ids.insert(Guid::NewGuid());
    }
    EXPECT_EQ(ids.size(), 100u);
    EXPECT_NE(Guid::NewGuid(), Guid::NewGuid());
}

TEST(GuidTest, NewGuidFromAGeneratorReplaysFromItsSeed) {
    Rng a(9);
    Rng b(9);
    const Guid first = Guid::NewGuid(a);
    EXPECT_EQ(first, Guid::NewGuid(b));
    EXPECT_NE(Guid::NewGuid(a), first) << "each draw moves the generator on";
    EXPECT_EQ(first.GetBytes()[6] >> 4, 4);
    EXPECT_EQ(first.GetBytes()[8] >> 6, 2);
}

TEST(GuidTest, ParseRoundTripsAndAcceptsEitherCase) {
    const Guid id = Guid::NewGuid();
    EXPECT_EQ(Guid::Parse(id.ToString()), id);

    const auto upper = Guid::Parse("0123ABCD-4567-89EF-aBcD-0123456789AF");
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ(upper->ToString(), "0123abcd-4567-89ef-abcd-0123456789af");
    EXPECT_EQ(upper->GetBytes()[0], 0x01);
    EXPECT_EQ(upper->GetBytes()[15], 0xaf);

    // The nil id is a valid result, so a failed parse shows as an empty optional and not as a nil
    // Guid.
    const auto nil = Guid::Parse("00000000-0000-0000-0000-000000000000");
    ASSERT_TRUE(nil.has_value());
    EXPECT_TRUE(nil->IsNil());
    EXPECT_EQ(*nil, Guid());
}

TEST(GuidTest, ParseRejectsAnythingElse) {
    // The rows cover wrong lengths, misplaced or replaced dashes and characters that are not hex
    // digits. Several have the right length of 36, among them the leading space and the '+', which
    // number parsers such as strtol would accept.
    const char* bad[] = {
        "",
        "0123abcd-4567-89ef-abcd-0123456789a",
        "0123abcd-4567-89ef-abcd-0123456789abc",
        "0123abcd45678-9ef-abcd-0123456789ab",
        "0123abcd-4567-89ef-abcd_0123456789ab",
        "0123abcg-4567-89ef-abcd-0123456789ab",
        "{0123abcd-4567-89ef-abcd-0123456789a}",
        " 123abcd-4567-89ef-abcd-0123456789ab",
        "0123abcd0456789efabcd0123456789abcde",
        "0123abcd-4567-89ef-abcd-0123456789+b",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(Guid::Parse(text).has_value()) << text;
    }
}

TEST(GuidTest, HashCodeIsStableAndSpreadsNearbyIds) {
    const Guid a = *Guid::Parse("00000000-0000-4000-8000-000000000001");
    const Guid b = *Guid::Parse("00000000-0000-4000-8000-000000000002");
    EXPECT_EQ(a.HashCode(), Guid::Parse(a.ToString())->HashCode());
    EXPECT_NE(a.HashCode(), b.HashCode());
    // A Guid rebuilt from its bytes compares equal, and unordered containers need equal keys to
    // hash alike.
    EXPECT_EQ(std::hash<Guid>{}(a), std::hash<Guid>{}(Guid(a.GetBytes())));
    // Deck shuffles are seeded from it, so a change here breaks saved games.
    EXPECT_EQ(a.HashCode(), 1519312741);
}

}  // namespace
}  // namespace platform
