// Entering every scene in the desktop window (needs a display; Xvfb serves): the longest frame
// from the frame that builds the scene to the end of its 0.5 s slide (or fade, or none), each
// frame counted from the start of its step to the end of its present. "cold" is the first visit
// in a fresh process state, "warm" the visit after the scene has been left once; medians of
// the runs.
//
//   bench_scene_entry_window [--runs N] [--scene NAME] [--transition slide|fade|none]
//     prints: scene  cold_ms  warm_ms  steady_ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "SceneHarness.h"
#include "SceneTargets.h"
#include "engine/core/PictureDecoder.h"
#include "engine/core/Transition.h"
#include "engine/sdl/SdlBackend.h"

using namespace scene_bench;

namespace {

class Bench : public SceneHarness {
  public:
    explicit Bench(eng::SdlBackend* window) : SceneHarness("scene_entry_window_bench"), window_(window) {
        setFlowState();
        // The harness's fresh state stops the decoding workers; the window has them running.
        eng::PictureDecoder::start(eng::SdlBackend::decoderThreads());
        eng::Director::setBackend(window_);
        eng::Director::runFirstScene(eng::Scene::create());
        for (int i = 0; i < 2; ++i) window_->step(kFrame);
    }
    // The longest frame from the replacement to the end of the fade.
    double enter(const Target& t, const char* transition) {
        double longest = 0;
        auto t0 = std::chrono::steady_clock::now();
        const eng::Transition how = !std::strcmp(transition, "none")   ? eng::Transition::none()
                                    : !std::strcmp(transition, "fade") ? eng::Transition::fade(0.5f)
                                                                       : eng::Transition::slideInRight(0.5f);
        eng::Director::replaceScene(t.factory(), how);
        for (int i = 0; i < 36; ++i) {
            window_->step(kFrame);
            const auto t1 = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(t1 - t0).count());
            t0 = t1;
        }
        return longest;
    }
    // The median frame once the scene stands (the cost of a frame without any entry).
    double steady() {
        std::vector<double> v;
        for (int i = 0; i < 30; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            window_->step(kFrame);
            v.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        return median(v);
    }
    void leave() {
        eng::Director::replaceScene(eng::Scene::create());
        for (int i = 0; i < 3; ++i) window_->step(kFrame);
    }

  private:
    eng::SdlBackend* window_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options(argc, argv);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::LaunchOptions launch;
    std::unique_ptr<eng::Backend> backend = eng::SdlBackend::create(launch);
    if (!backend) return 1;
    auto* window = static_cast<eng::SdlBackend*>(backend.get());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(window->sdlRenderer(), &info) == 0)
        std::printf("renderer: %s, transition: %s\n", info.name, options.transition);
    std::printf("%-22s %9s %9s %9s\n", "scene", "cold_ms", "warm_ms", "steady_ms");
    double worst = 0;
    for (const Target& t : kTargets) {
        if (!options.wants(t)) continue;
        std::vector<double> cold, warm, still;
        for (int r = 0; r < options.runs; ++r) {
            Bench b(window);
            cold.push_back(b.enter(t, options.transition));
            b.leave();
            warm.push_back(b.enter(t, options.transition));
            still.push_back(b.steady());
            b.leave();
        }
        const double c = median(cold), w = median(warm);
        worst = std::max({worst, c, w});
        std::printf("%-22s %9.2f %9.2f %9.2f\n", t.name, c, w, median(still));
    }
    std::printf("%-22s %9.2f\n", "worst", worst);
    return 0;
}
