// The processor time an idle scene costs in the desktop window (needs a display; Xvfb
// serves), against its limit program (IdleLimit: the frames the scene drew over a stretch of its
// idle cycle replayed with plain SDL calls, pictures in the window's format, stretched copies and
// labels prepared once, only the changed parts drawn and sent) and a bare loop that copies only
// the backdrop to the whole window each frame. All run at 60 frames a second on the real clock
// for the same time; process time (every thread, the GL driver's included) per second.
//
//   bench_idle_window [--seconds S] [--scene menu|gate|settings] [--cycle FRAMES]
//     prints: figure  cpu_ms_per_s ... and the ratio scene / limit
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "IdleLimit.h"
#include "SceneHarness.h"
#include "SceneTargets.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Texture.h"
#include "engine/core/TextureCache.h"
#include "engine/sdl/SdlBackend.h"

using namespace scene_bench;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `frame` at 60 a second for `seconds`; returns process milliseconds per second.
template <class F>
double paced(double seconds, F frame) {
    using clock = std::chrono::steady_clock;
    const double cpu0 = cpuSeconds();
    const auto start = clock::now();
    auto next = start;
    while (std::chrono::duration<double>(clock::now() - start).count() < seconds) {
        frame();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(clock::now() - start).count();
    return (cpuSeconds() - cpu0) * 1000.0 / wall;
}

class Idle : public SceneHarness {
  public:
    explicit Idle(eng::SdlBackend* w) : SceneHarness("idle_window_bench"), window(w) {
        setFlowState();
        eng::Director::setBackend(window);
    }
    eng::SdlBackend* window;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    std::string which = "menu";
    int cycle = 600;  // 10 s of frames: the menu's breathing buttons, flags and clouds
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--scene")) which = argv[i + 1];
        if (!std::strcmp(argv[i], "--cycle")) cycle = std::atoi(argv[i + 1]);
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::LaunchOptions options;
    std::unique_ptr<eng::Backend> backend = eng::SdlBackend::create(options);
    if (!backend) return 1;
    auto* window = static_cast<eng::SdlBackend*>(backend.get());
    SDL_Renderer* r = window->sdlRenderer();

    double scene = 0, bare = 0, limit = 0;
    long limitPixels = 0;
    bool limitOk = true;
    long kept = 0, frames = 0, inParts = 0;
    {
        Idle idle(window);
        eng::Scene* (*factory)() = &SceneMenu::scene;
        if (which == "gate") factory = &ScenePersetujuan::scene;
        if (which == "settings") factory = &SceneSettings::scene;
        eng::Director::runFirstScene(factory());
        for (int i = 0; i < 150; ++i) window->step(1.0 / 60);  // past the opening
        const long kept0 = window->framesKept(), frames0 = eng::Director::frameCount(),
                   parts0 = window->framesInParts();
        scene = paced(seconds, [&] { window->step(1.0 / 60); });
        kept = window->framesKept() - kept0;
        inParts = window->framesInParts() - parts0;
        frames = eng::Director::frameCount() - frames0;

        // The limit: the scene's own frames over a stretch of its cycle, replayed plainly.
        {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(r, &w, &h);
            scene_bench::IdleLimit lim(window->window(), r, *window->renderer(), eng::PixelMapping::fromView(w, h));
            for (int i = 0; i < cycle && limitOk; ++i) {
                window->step(1.0 / 60);
                limitOk = lim.record(eng::Director::drawList());
            }
            if (limitOk) {
                lim.prepare();
                limit = paced(seconds, [&] { lim.frame(); });
                limitPixels = lim.pixelsDrawn();
            }
        }

        // The bare loop: the same backdrop, uploaded once, copied to the whole window.
        eng::Texture* back = eng::TextureCache::load("gfx/BackdropMenu.png");
        if (!back) return 1;
        SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             back->width(), back->height());
        SDL_UpdateTexture(tex, nullptr, back->pixels().data(), back->width() * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        bare = paced(seconds, [&] {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
            SDL_RenderClear(r);
            SDL_RenderCopy(r, tex, nullptr, nullptr);
            SDL_RenderPresent(r);
        });
        SDL_DestroyTexture(tex);
        eng::Director::setBackend(nullptr);
    }
    std::printf("scene %s: %.1f cpu ms/s (%ld frames, %ld kept undrawn, %ld drawn in parts)\n", which.c_str(),
                scene, frames, kept, inParts);
    if (limitOk)
        std::printf("limit program: %.1f cpu ms/s (%ld frames recorded, %.0f px drawn a frame)\n", limit,
                    long(cycle), double(limitPixels) / (seconds * 60.0));
    else
        std::printf("limit program: not run (the scene drew through off-screen targets)\n");
    std::printf("bare backdrop loop: %.1f cpu ms/s\n", bare);
    std::printf("ratio %.2f\n", limit > 0 ? scene / limit : 0.0);
    return 0;
}
