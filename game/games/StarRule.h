#pragma once
// How many stars (0 to 3) a finished game earns, from its score and the game's best score as it
// stood before this game. Both games use this one rule, so the result scene always agrees with
// what the games promised.
class StarRule {
  public:
    StarRule() = delete;

    static int stars(int score, int previousBest);
};
