/*
 * Checks the ranges and repeatability of two static generators, Random and CosmeticRandom. Their
 * state is shared across the process, so a test seeds before it draws. Random::Seed restarts both,
 * yet their sequences must stay independent.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

TEST(Random, SameSeedReplaysTheSameDraws) {
    // Mixes float and integer draws, so a replay must match across both overloads in the same
    // order.
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 100; ++i) {
            out.push_back(Random::Range(-5.0f, 5.0f));
            out.push_back(static_cast<float>(Random::Range(0, 7)));
        }
        return out;
    };
    Random::Seed(42);
    auto a = draw();
    Random::Seed(42);
    auto b = draw();
    Random::Seed(43);
    auto c = draw();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Random, IntegerRangeExcludesUpperBound) {
    Random::Seed(1);
    bool seen[3] = {};
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // An empty or reversed range gives back its lower argument: (4, 4) yields 4 and (5, 1) yields
    // 5.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST(Random, FloatRangeStaysInsideBothEnds) {
    Random::Seed(7);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(1.0f, 2.0f);
        ASSERT_GE(v, 1.0f);
        // Unlike the integer overload, the upper end is allowed here.
        ASSERT_LE(v, 2.0f);
    }
    EXPECT_EQ(Random::Range(3.0f, 3.0f), 3.0f);
}

TEST(CosmeticRandom, DrawsLeaveTheMatchSequenceAlone) {
    // Puts 0 or 3 cosmetic draws before each match draw. If both used one sequence, the two result
    // lists would drift apart.
    auto matchDraws = [](int cosmeticPerStep) {
        Random::Seed(9);
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) {
            for (int k = 0; k < cosmeticPerStep; ++k) {
                const int v = CosmeticRandom::Range(0, 4);
                EXPECT_TRUE(v >= 0 && v < 4);
            }
            out.push_back(Random::Range(0, 1000));
        }
        return out;
    };
    EXPECT_EQ(matchDraws(0), matchDraws(3));
}

TEST(CosmeticRandom, IsSeededWithTheMatchAndReplays) {
    auto draw = [](uint64_t seed) {
        Random::Seed(seed);
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(CosmeticRandom::Range(0, 1000));
        }
        return out;
    };
    EXPECT_EQ(draw(5), draw(5));
    EXPECT_NE(draw(5), draw(6));
}

}  // namespace
}  // namespace rv
