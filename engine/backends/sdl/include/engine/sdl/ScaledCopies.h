#pragma once
// Pictures stretched once to the size they are drawn at, for SDL's software renderer: there a
// stretched copy under a clip rectangle samples the picture from a slightly different place
// than the same copy unclipped, so a frame redrawn in parts would show seams. Drawn from a
// copy of the right size, every draw is a plain copy and clips exactly; pictures that stand
// still are no longer stretched every frame either.
#include <SDL.h>

#include <compare>
#include <cstddef>
#include <map>

namespace eng {

class ScaledCopies {
  public:
    explicit ScaledCopies(SDL_Renderer* renderer);  // not owned
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // The region `src` of `source` stretched to `w` x `h` pixels, made the first time it is
    // asked for; nullptr when it cannot be made (then draw the picture stretched as before).
    SDL_Texture* get(SDL_Texture* source, const SDL_Rect& src, int w, int h);
    // The copies of a picture that is about to be destroyed.
    void forget(SDL_Texture* source);
    // Once per frame: copies not drawn for a while go, and the oldest beyond the byte budget.
    void endFrame();
    size_t size() const { return copies_.size(); }
    // Copies stretched so far (tests: a size found again is not stretched again).
    long made() const { return made_; }

    // Longer than a breathing button's cycle (the menu's: 3.5 s): a picture that grows and
    // shrinks in a loop finds each size's copy again next time round instead of stretching (and
    // allocating) a new one every frame. A picture that only grows (a zoom) leaves a copy per
    // size behind it, which the budget bounds.
    static constexpr long kKeepFrames = 240;
    static constexpr size_t kBudgetBytes = size_t(16) << 20;

  private:
    struct Key {
        SDL_Texture* source;
        int x, y, sw, sh, w, h;
        auto operator<=>(const Key&) const = default;
    };
    struct Copy {
        SDL_Texture* texture = nullptr;
        long lastUsed = 0;
        size_t bytes = 0;
    };

    SDL_Renderer* r_;
    std::map<Key, Copy> copies_;
    size_t bytes_ = 0;
    long frame_ = 0;
    long made_ = 0;
};

}  // namespace eng
