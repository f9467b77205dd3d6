#include "games/GameRandom.h"

#include <cstdlib>

std::function<int()> GameRandom::source_;

int GameRandom::next() {
    const int r = source_ ? source_() : std::rand();
    return r < 0 ? 0 : r;
}

int GameRandom::fromOne(int range) {
    if (range < 1) return 1;
    return 1 + next() % range;
}

void GameRandom::setSource(std::function<int()> source) {
    source_ = std::move(source);
}

void GameRandom::reset() {
    source_ = nullptr;
}
