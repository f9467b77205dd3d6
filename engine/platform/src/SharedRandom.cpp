/*
 * Keeps one Mersenne Twister engine for the whole process. The first draw seeds it from the system
 * unless seed() ran before it, and reset() brings that unseeded state back.
 */
#include "engine/platform/SharedRandom.h"

#include <cassert>

namespace eng {
namespace {

struct State {
    std::mt19937 engine;
    bool seeded = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::mt19937& SharedRandom::engine() {
    State& s = state();
    if (!s.seeded) seedFromSystem();
    return s.engine;
}

void SharedRandom::seed(uint32_t value) {
    State& s = state();
    s.engine.seed(value);
    s.seeded = true;
}

void SharedRandom::seedFromSystem() {
    std::random_device device;
    seed(device());
}

int SharedRandom::uniformInt(int min, int max) {
    assert(min <= max);
    // With asserts compiled out, a reversed range yields min and draws nothing, so the sequence
    // does not advance.
    if (min > max) return min;
    std::uniform_int_distribution<int> dist(min, max);
    return dist(engine());
}

void SharedRandom::reset() {
    State& s = state();
    s.engine = std::mt19937();
    s.seeded = false;
}

}  // namespace eng
