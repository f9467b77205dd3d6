#include "games/StarRule.h"

int StarRule::stars(int score, int previousBest) {
    // Matching the best already deserves the full three; a tiny score never does.
    if (score >= previousBest && score > 2) return 3;
    if (score > previousBest / 2 && score > 1) return 2;
    if (score > 0) return 1;
    return 0;
}
