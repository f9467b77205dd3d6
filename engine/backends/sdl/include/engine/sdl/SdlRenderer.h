#pragma once
// Draws a frame's DrawList with an SDL renderer: the window's (desktop) or a software one
// (screenshots, benchmarks). Everything outside the viewport stays black (letterbox).
//
// Each textured quad takes the cheapest path that shows it exactly: a plain copy when it is
// axis-aligned, a rotated copy when its edges stay perpendicular, SDL_RenderGeometry only with
// skew. Items that cannot show (fully transparent, collapsed to no area, outside the clip)
// are skipped before any SDL call.
#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/sdl/PixelMapping.h"
#include "engine/sdl/ScaledCopies.h"
#include "engine/sdl/TextCache.h"

namespace eng {

class SdlRenderer {
  public:
    struct Stats {
        int copies = 0, rotated = 0, geometry = 0, fills = 0, texts = 0, skipped = 0, targets = 0;
        int cleared = 0;  // changed parts filled black before their commands
    };

    explicit SdlRenderer(SDL_Renderer* renderer);  // not owned
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the output to black and draws the list. Counts of this frame go to stats().
    void draw(const DrawList& list, const PixelMapping& mapping);
    // The parts of the output that change from `before` (the list drawn last, with this same
    // mapping) to `after`, as a few rectangles that do not overlap; false when the whole output
    // should be drawn again (different lists, clips or targets changed, or most of it changes).
    bool damage(const DrawList& before, const DrawList& after, const PixelMapping& mapping,
                std::vector<SDL_Rect>& parts);
    // Draws the list only inside `parts`, over what the output already shows elsewhere.
    void drawParts(const DrawList& list, const PixelMapping& mapping, const std::vector<SDL_Rect>& parts);
    const Stats& stats() const { return stats_; }
    TextCache& text() { return text_; }
    // SDL's own software renderer draws here (then stretched pictures are drawn from copies).
    bool isSoftware() const { return scaled_ != nullptr; }
    // Stretched copies kept (software renderer; 0 elsewhere).
    size_t scaledCount() const { return scaled_ ? scaled_->size() : 0; }
    long scaledMade() const { return scaled_ ? scaled_->made() : 0; }
    // Uploaded pictures (a destroyed Texture drops its copy at once).
    size_t uploadedCount() const { return uploads_.size(); }
    // The format pictures are uploaded in for this renderer's output: the window's order of
    // colours (with alpha), or RGBA32 for a frame in memory.
    static Uint32 pictureFormatFor(SDL_Renderer* renderer);
    // The rendered picture of a label and its pixel corners under the mapping of the last
    // draw (the idle limit program in bench/ draws labels from these); nullptr when it shows
    // nothing.
    const TextCache::Entry* placeText(const TextItem& t, Vec2 (&px)[4]);
    Uint32 pictureFormat() const { return pictureFormat_; }
    // True once since an uploaded picture was destroyed: a new picture may now sit at its
    // address, so a draw list that compares equal may no longer look the same.
    bool takePicturesChanged() {
        const bool c = picturesChanged_;
        picturesChanged_ = false;
        return c;
    }

  private:
    struct Target {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    struct Context {
        SDL_Texture* target = nullptr;
        std::vector<SDL_Rect> clips;
    };

    static constexpr size_t kMaxDamageParts = 8;

    SDL_Texture* upload(const Texture* t);
    SDL_Rect viewportRect() const;
    void endFrame();
    void drawCommands(const DrawList& list, SDL_Texture* outer, const SDL_Rect& clip);
    bool reach(const DrawCommand& cmd, SDL_Rect& out);
    // The pixels the list's first command covers with an opaque picture copied whole (a
    // backdrop), where no black needs to go first; empty when it is anything else.
    SDL_Rect opaqueCover(const DrawList& list) const;
    // Two commands that put exactly the same pixels on the screen although they differ.
    bool samePixels(const DrawCommand& a, const DrawCommand& b) const;
    void applyClip();
    bool visible(const Vec2 (&px)[4]) const;
    void drawTextured(SDL_Texture* tex, const Vec2 (&px)[4], const Vec2 (&uv)[4], int texW, int texH,
                      Color4B color, BlendMode blend);
    void drawSolid(const Vec2 (&px)[4], const Color4B (&colors)[4], BlendMode blend);
    void drawText(const TextItem& t);
    Target& target(int id);
    static void textureDestroyed(Texture* t);

    SDL_Renderer* r_;
    PixelMapping m_;
    Stats stats_;
    TextCache text_;
    // SDL's software renderer only: plain copies of stretched pictures (ScaledCopies.h).
    std::unique_ptr<ScaledCopies> scaled_;
    // The format pictures are uploaded in: the window's byte order (see pictureFormatFor).
    Uint32 pictureFormat_ = SDL_PIXELFORMAT_RGBA32;
    std::map<const Texture*, SDL_Texture*> uploads_;
    std::set<const SDL_Texture*> opaque_;  // uploads whose every pixel is opaque
    std::map<int, Target> targets_;
    std::vector<Context> contexts_;  // back = where drawing goes now
    bool picturesChanged_ = false;
};

}  // namespace eng
