#pragma once
// The process's one random engine: a 32-bit Mersenne Twister shared by every draw that is not
// the C library's rand(). Seeded from the system at first use unless seed() (--seed) came first.
// Main thread only.
#include <cstdint>
#include <random>

namespace eng {

class SharedRandom {
  public:
    static std::mt19937& engine();
    static void seed(uint32_t value);
    static void seedFromSystem();
    // Uniform over [min, max], both ends included (min > max is a programmer error).
    static int uniformInt(int min, int max);
    static void reset();  // unseeded again: the next use seeds from the system
};

}  // namespace eng
