#pragma once
// The limit program of an idle scene: the frames a scene drew over one stretch of its idle
// cycle, replayed in the same window with plain SDL calls and nothing more than a minimal
// program would do. Every picture is uploaded once in the window's own byte order, every
// stretched picture and every label is prepared once at the size it shows and kept for the whole
// cycle, and each frame draws only the parts where something changed (the changed items' pixel
// boxes before and after), each part clipped and drawn from the items that touch it, then only
// those parts are sent to the display. No scene graph, no actions, no draw list built.
#include <SDL.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/sdl/PixelMapping.h"
#include "engine/sdl/SdlRenderer.h"

namespace scene_bench {

class IdleLimit {
  public:
    // `renderer` is the game's, used only to place and render labels while preparing.
    IdleLimit(SDL_Window* window, SDL_Renderer* sdl, eng::SdlRenderer& renderer, const eng::PixelMapping& mapping);
    ~IdleLimit();

    // One recorded frame of the scene; items the limit cannot draw plainly (transition targets)
    // make it refuse the recording.
    bool record(const eng::DrawList& list);
    // Prepares every picture, stretched copy and label of the recorded frames, then draws the
    // first frame whole.
    void prepare();
    // The next recorded frame (cycling), drawn in its changed parts.
    void frame();
    long pixelsDrawn() const { return pixels_; }

  private:
    struct Item {
        SDL_Texture* texture = nullptr;  // prepared at the size it shows (or the picture itself)
        SDL_Rect dst{0, 0, 0, 0};
        SDL_Rect src{0, 0, 0, 0};
        bool whole = true;       // texture drawn whole into dst
        bool geometry = false;   // rotated or skewed: drawn as two triangles
        SDL_Vertex v[4]{};
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        Uint8 r = 255, g = 255, b = 255, a = 255;
        bool clipPush = false, clipPop = false;
        SDL_Rect clip{0, 0, 0, 0};
        bool solid = false;
        bool same(const Item& o) const {
            auto rect = [](const SDL_Rect& a, const SDL_Rect& b) {
                return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
            };
            auto vertices = [&] {
                for (int i = 0; i < 4; ++i)
                    if (std::lround(v[i].position.x) != std::lround(o.v[i].position.x) ||
                        std::lround(v[i].position.y) != std::lround(o.v[i].position.y))
                        return false;
                return true;
            };
            return texture == o.texture && rect(dst, o.dst) && rect(src, o.src) && rect(clip, o.clip) &&
                   whole == o.whole && geometry == o.geometry && blend == o.blend && r == o.r && g == o.g &&
                   b == o.b && a == o.a && clipPush == o.clipPush && clipPop == o.clipPop && solid == o.solid &&
                   (!geometry || vertices());
        }
    };
    using Frame = std::vector<Item>;

    SDL_Texture* uploaded(const eng::Texture* t);
    SDL_Texture* stretched(SDL_Texture* source, const SDL_Rect& src, int w, int h);
    Item itemOf(const eng::DrawCommand& c);
    void drawPart(const Frame& f, const SDL_Rect& part);

    SDL_Window* window_;
    SDL_Renderer* r_;
    eng::SdlRenderer& renderer_;
    eng::PixelMapping m_;
    Uint32 format_;
    std::vector<eng::DrawList> lists_;
    std::vector<Frame> frames_;
    std::map<const eng::Texture*, SDL_Texture*> uploads_;
    std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, SDL_Texture*> copies_;
    size_t next_ = 0;
    long pixels_ = 0;
};

}  // namespace scene_bench
