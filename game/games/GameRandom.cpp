/*
 * Every draw goes through next(), which asks the installed source if there is one and rand()
 * otherwise, so seeding has no effect on draws while a source is set.
 */
#include "games/GameRandom.h"

#include <chrono>
#include <cstdlib>

std::function<int()> GameRandom::source_;

int GameRandom::next() {
    const int r = source_ ? source_() : std::rand();
    // A source may return a negative number, whose remainder would be negative too; callers use
    // such remainders as array indexes.
    return r < 0 ? 0 : r;
}

int GameRandom::fromOne(int range) {
    if (range < 1) return 1;
    return 1 + next() % range;
}

uint32_t GameRandom::seedAtStart(std::optional<uint32_t> seed) {
    uint32_t value = 0;
    if (seed) {
        value = *seed;
    } else {
        // Nanoseconds folded into 32 bits: two launches in the same second still differ.
        const auto ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count());
        value = static_cast<uint32_t>(ns ^ (ns >> 32));
    }
    std::srand(value);
    return value;
}

void GameRandom::setSource(std::function<int()> source) {
    source_ = std::move(source);
}

void GameRandom::reset() {
    source_ = nullptr;
}
