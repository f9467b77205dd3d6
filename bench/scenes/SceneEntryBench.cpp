// The set-up frame of every scene on the headless backend: the frame whose step builds the
// scene through its factory and replaces the running one (the draw list of that frame
// included). "cold" is the first visit in a fresh process state (empty picture cache); "warm"
// is the visit after the scene has been left once. Each figure is the median of the runs.
//
//   bench_scene_entry [--runs N] [--scene NAME]     prints: scene  cold_ms  warm_ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SceneHarness.h"
#include "SceneTargets.h"
#include "engine/core/Transition.h"

using namespace scene_bench;

namespace {

class Bench : public SceneHarness {
  public:
    Bench() : SceneHarness("scene_entry_bench") {
        setFlowState();
        eng::Director::runFirstScene(eng::Scene::create());
        frames(2);
    }
    // The factory and the frame that switches to its scene, as a scene's closing does it.
    double enter(const Target& t) {
        const auto t0 = std::chrono::steady_clock::now();
        eng::Director::replaceScene(t.factory(), eng::Transition::slideInRight(0.5f));
        frames(1);
        const auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::milli>(t1 - t0).count();
    }
    // Lets the transition end, then leaves for an empty scene, so the scene is released.
    void leave() {
        advance(0.6);
        eng::Director::replaceScene(eng::Scene::create());
        frames(3);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const Options options(argc, argv);
    std::printf("%-22s %9s %9s\n", "scene", "cold_ms", "warm_ms");
    double worst = 0;
    for (const Target& t : kTargets) {
        if (!options.wants(t)) continue;
        std::vector<double> cold, warm;
        for (int r = 0; r < options.runs; ++r) {
            Bench b;
            cold.push_back(b.enter(t));
            b.leave();
            warm.push_back(b.enter(t));
            b.leave();
        }
        const double c = median(cold), w = median(warm);
        worst = std::max({worst, c, w});
        std::printf("%-22s %9.2f %9.2f\n", t.name, c, w);
    }
    std::printf("%-22s %9.2f\n", "worst", worst);
    return 0;
}
