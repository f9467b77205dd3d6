#include <gtest/gtest.h>

#include "games/StarRule.h"

namespace {

struct Case {
    int best, score, stars;
};

TEST(StarRule, ScoresAgainstThePreviousBest) {
    const Case cases[] = {
        // A first game: anything above 2 is the full three.
        {0, 0, 0},
        {0, 1, 1},
        {0, 2, 2},
        {0, 3, 3},
        {0, 4, 3},
        {0, 250, 3},
        // Against a best of 100: equal is three, above half is two, half or less is one.
        {100, 100, 3},
        {100, 140, 3},
        {100, 99, 2},
        {100, 52, 2},
        {100, 51, 2},
        {100, 50, 1},
        {100, 2, 1},
        {100, 0, 0},
        // Matching a tiny best is not enough for three, nor for two at 1.
        {2, 2, 2},
        {1, 1, 1},
        {3, 2, 2},
        {5, 3, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StarRule::stars(c.score, c.best), c.stars) << "best " << c.best << " score " << c.score;
}

}  // namespace
