#pragma once
// The games' one source of chance: the C library's rand(), which the program never seeds, so a
// fresh start always deals the same questions and boards. Nothing else in the process draws from
// rand(); tests may put a scripted sequence in its place to reach rare deals on purpose.
#include <functional>

class GameRandom {
  public:
    GameRandom() = delete;

    // The next raw draw (rand() unless a test source is set); never negative.
    static int next();
    // 1 + (draw mod range): a number from 1 to range. A range below 1 gives 1 and draws nothing.
    static int fromOne(int range);

    // Tests only: draws come from `source` until reset().
    static void setSource(std::function<int()> source);
    static void reset();

  private:
    static std::function<int()> source_;
};
