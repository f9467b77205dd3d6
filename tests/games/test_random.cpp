#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "games/GameRandom.h"

namespace {

std::vector<int> draws(int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(GameRandom::next());
    return out;
}

// --seed N replays a run: the games' draws are those of rand() seeded with N.
TEST(GameRandom, AGivenSeedReplaysTheSameDraws) {
    GameRandom::reset();
    for (uint32_t seed : {0u, 7u, 4294967295u}) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        std::vector<int> expected;
        for (int i = 0; i < 16; ++i) expected.push_back(std::rand());
        EXPECT_EQ(GameRandom::seedAtStart(seed), seed);
        EXPECT_EQ(draws(16), expected);
        GameRandom::seedAtStart(seed);
        EXPECT_EQ(draws(16), expected) << "the same seed, the same deal";
    }
    GameRandom::seedAtStart(7);
    const std::vector<int> seven = draws(16);
    GameRandom::seedAtStart(8);
    EXPECT_NE(draws(16), seven);
}

// Without a seed every start deals anew: two starts seed differently and draw differently.
TEST(GameRandom, WithoutASeedEveryStartDealsAnew) {
    GameRandom::reset();
    const uint32_t first = GameRandom::seedAtStart(std::nullopt);
    const std::vector<int> a = draws(16);
    const uint32_t second = GameRandom::seedAtStart(std::nullopt);
    const std::vector<int> b = draws(16);
    EXPECT_NE(first, second);
    EXPECT_NE(a, b);
}

}  // namespace
