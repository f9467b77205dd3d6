// One 1024 x 768 frame on SDL's software renderer: a full-screen backdrop plus N flag-sized
// sprites (about 150 x 110, with alpha, scaled). The engine's frame (draw list + renderer) runs
// beside bare SDL loops that draw the same quads without the engine: once with the
// SDL_RenderGeometry calls of a generic quad renderer and once with plain scaled copies.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/sdl/SoftwareFrame.h"

namespace {

using namespace eng;

// Times the same scene drawn by the engine and by plain SDL calls. Setup builds the scene through
// the global Director and View and records one draw list; Bare turns that list into SDL textures,
// vertices and rectangles, so both bare loops replay exactly the quads the engine produced. The
// engine's benchmark rebuilds its list on every pass, while the bare loops reuse what was computed
// before timing began. The skew comparison needs no scene and fills a list by hand.
constexpr int kW = 1024, kH = 768;

// The result carries a reference taken by retain(), which the caller must release. Colour sums
// wrap at 256: seed 4 at x = 149 gives 160 + 149 = 309, stored as 53.
Texture* picture(int w, int h, uint8_t seed, bool alphaEdge) {
    std::vector<uint8_t> px(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[size_t((y * w + x) * 4)];
            p[0] = uint8_t(seed * 40 + x);
            p[1] = uint8_t(y * 2);
            p[2] = uint8_t(seed * 90);
            // The border is four pixels wide, so a 150 x 110 flag keeps an opaque middle of 142 x
            // 102. The backdrop passes false and is opaque throughout.
            const bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            p[3] = alphaEdge && edge ? 96 : 255;
        }
    Texture* t = Texture::fromPixels(w, h, std::move(px));
    t->retain();
    return t;
}

// The scene both loops show, built once per benchmark.
struct Setup {
    std::vector<Texture*> textures;
    DrawList list;
    explicit Setup(int sprites) {
        Director::reset();
        View::reset();
        View::setWindowSize({kW, kH});
        View::setDesignResolution({kW, kH}, View::Policy::ShowAll);
        Scene* scene = Scene::create();
        textures.push_back(picture(kW, kH, 0, false));
        Sprite* back = Sprite::createWithTexture(textures[0]);
        back->setPosition(kW / 2.0f, kH / 2.0f);
        scene->addChild(back);
        for (int i = 0; i < 4; ++i) textures.push_back(picture(150, 110, uint8_t(i + 1), true));
        // Positions and scales depend only on i, so each run shows the same scene. For i = 10:
        // texture 3, x = 90 + 970 % 850 = 210, y = 70 + 610 = 680, scale 0.8 + 0.05 * 3 = 0.95.
        for (int i = 0; i < sprites; ++i) {
            Sprite* s = Sprite::createWithTexture(textures[size_t(1 + i % 4)]);
            s->setPosition(90.0f + float((i * 97) % 850), 70.0f + float((i * 61) % 630));
            s->setScale(0.8f + 0.05f * float(i % 7));
            scene->addChild(s);
        }
        Director::runFirstScene(scene);
        Director::frame(1.0 / 60);
        Director::buildDrawList(list);
        // The references held in textures outlast this drain; Bare later reads pixels through the
        // list's quads.
        AutoreleasePool::drain();
    }
    ~Setup() {
        Director::reset();
        for (Texture* t : textures) t->release();
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Setup setup(int(state.range(0)));
    SoftwareFrame frame(kW, kH);
    DrawList list;
    for (auto _ : state) {
        Director::buildDrawList(list);
        frame.draw(list);
    }
    state.counters["copies"] = frame.renderer().stats().copies;
    state.counters["geometry"] = frame.renderer().stats().geometry;
}

// The bare loops: textures uploaded and vertices computed once, then only SDL calls.
struct Bare {
    // Members initialise in declaration order, so surface must stay above r, which draws into it.
    // The destructor goes the other way: textures, renderer, surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    std::vector<SDL_Texture*> tex;
    std::vector<std::vector<SDL_Vertex>> verts;
    std::vector<SDL_FRect> rects;
    explicit Bare(const DrawList& list) {
        const PixelMapping m = PixelMapping::fromView(kW, kH);
        for (const auto& c : list.commands()) {
            const auto* q = std::get_if<TexturedQuad>(&c);
            // Skipped commands add nothing to tex, verts or rects, so one index fits all three.
            if (!q) continue;
            SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                               q->texture->width(), q->texture->height());
            SDL_UpdateTexture(t, nullptr, q->texture->pixels().data(), q->texture->width() * 4);
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            tex.push_back(t);
            std::vector<SDL_Vertex> v(4);
            for (int i = 0; i < 4; ++i) {
                const Vec2 p = m.toPixel(q->corners[i]);
                v[size_t(i)] = SDL_Vertex{{p.x, p.y}, {255, 255, 255, 255}, {q->uv[i].x, q->uv[i].y}};
            }
            // Corner 3 is the top left in pixels and corner 0 the bottom left. Corners (15, 753),
            // (165, 753) and (15, 643) for 0, 1 and 3 give {15, 643, 150, 110}. This holds only
            // for upright quads; a slant would be lost.
            rects.push_back(SDL_FRect{v[0].position.x, v[3].position.y, v[1].position.x - v[0].position.x,
                                      v[0].position.y - v[3].position.y});
            verts.push_back(std::move(v));
        }
    }
    ~Bare() {
        for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
    }
};

void BM_BareGeometryLoop(benchmark::State& state) {
    Setup setup(int(state.range(0)));
    Bare bare(setup.list);
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(bare.r, 0, 0, 0, 255);
        SDL_RenderClear(bare.r);
        for (size_t i = 0; i < bare.tex.size(); ++i)
            SDL_RenderGeometry(bare.r, bare.tex[i], bare.verts[i].data(), 4, idx, 6);
        SDL_RenderPresent(bare.r);
    }
}

void BM_BareCopyLoop(benchmark::State& state) {
    Setup setup(int(state.range(0)));
    Bare bare(setup.list);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(bare.r, 0, 0, 0, 255);
        SDL_RenderClear(bare.r);
        // List order is paint order, so the backdrop has to come first.
        for (size_t i = 0; i < bare.tex.size(); ++i)
            SDL_RenderCopyF(bare.r, bare.tex[i], nullptr, &bare.rects[i]);
        SDL_RenderPresent(bare.r);
    }
}

// A 45-degree skewed flag against the same flag scaled: what the cheap path saves.
void BM_SkewedVersusScaledQuad(benchmark::State& state) {
    const bool skew = state.range(0) != 0;
    Texture* t = picture(150, 110, 3, true);
    SoftwareFrame frame(kW, kH);
    DrawList list;
    for (int i = 0; i < 50; ++i) {
        TexturedQuad q;
        q.texture = t;
        // Ten columns by five rows: i = 27 lands at x = 660, y = 320.
        const float x = 100.0f + float(i % 10) * 80.0f, y = 100.0f + float(i / 10) * 110.0f;
        // Only the upper edge moves, so base and height stay 165 x 121 in both cases.
        const float shift = skew ? 110.0f : 0.0f;
        q.corners[0] = {x, y}, q.corners[1] = {x + 165, y};
        q.corners[2] = {x + 165 + shift, y + 121}, q.corners[3] = {x + shift, y + 121};
        q.uv[0] = {0, 1}, q.uv[1] = {1, 1}, q.uv[2] = {1, 0}, q.uv[3] = {0, 0};
        list.add(q);
    }
    // The mapping is spelled out because no Setup configures View here.
    const PixelMapping m{kW, kH, Rect(0, 0, kW, kH), 1, 1};
    for (auto _ : state) frame.draw(list, m);
    t->release();
}

}  // namespace

BENCHMARK(BM_EngineFrame)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareGeometryLoop)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCopyLoop)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkewedVersusScaledQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
