#pragma once
// The games' one source of chance: the C library's rand(), seeded once at start from the clock,
// so every launch deals new questions and boards (an unseeded rand() dealt the same quiz on every
// launch, and a child learnt "the middle one" instead of the flag), or from --seed N, so tests
// and bots can replay a run. Nothing else in the process draws from rand(); tests may put a
// scripted sequence in its place to reach rare deals on purpose.
#include <cstdint>
#include <functional>
#include <optional>

class GameRandom {
  public:
    GameRandom() = delete;

    // The next raw draw (rand() unless a test source is set); never negative.
    static int next();
    // 1 + (draw mod range): a number from 1 to range. A range below 1 gives 1 and draws nothing.
    static int fromOne(int range);

    // Seeds rand() with `seed`, or without one from the clock. Returns the seed used.
    static uint32_t seedAtStart(std::optional<uint32_t> seed);

    // Tests only: draws come from `source` until reset().
    static void setSource(std::function<int()> source);
    static void reset();

  private:
    static std::function<int()> source_;
};
