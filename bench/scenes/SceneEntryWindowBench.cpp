// Entering every scene in the desktop window (needs a display; Xvfb serves): the longest frame
// from the frame that builds the scene to the end of its transition, each frame counted from
// the start of its step to the end of its present. By default each scene comes in with the
// transition the game gives it, and the menu's three buttons are pressed as a player does
// ("SceneMenu>..." rows: the menu closes, calls the host, then shows the next scene), timed
// from the press. "cold" is the first visit in a fresh process state, "warm" the visit after
// the scene has been left once; the median and the worst of the runs.
//
//   bench_scene_entry_window [--runs N] [--scene NAME] [--transition game|slide|fade|none]
//                            [--host CLASSPATH|installed]
//     prints: scene  cold_ms  warm_ms  steady_ms  cold_worst_ms  warm_worst_ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SceneHarness.h"
#include "SceneTargets.h"
#include "app/HostBridge.h"
#include "engine/core/PictureDecoder.h"
#include "engine/core/Transition.h"
#include "engine/jni/JvmHost.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/SdlBackend.h"

using namespace scene_bench;

namespace {

// How the game brings each scene in (where more than one way leads there, the first the player
// meets).
eng::Transition gameTransition(const char* scene) {
    const std::string s = scene;
    if (s == "SceneMenu") return eng::Transition::slideInRight(0.5f);  // back from the chooser
    if (s == "ScenePilihBenua") return eng::Transition::moveInLeft(0.5f);
    if (s == "ScenePilihPermainan") return eng::Transition::slideInRight(0.5f);
    if (s == "ScenePersetujuan") return eng::Transition::slideInTop(0.5f);
    if (s == "SceneBelajar") return eng::Transition::moveInTop(0.5f);
    if (s == "SceneTebakCepat" || s == "SceneGameTebakGambar") return eng::Transition::tilesTopRight(0.5f);
    return eng::Transition::none();  // the settings (from the gate), the result
}

// The menu's buttons, pressed through their own callbacks.
struct MenuPress {
    const char* name;
    void (SceneMenu::*press)(eng::Node*);
};
const MenuPress kPresses[] = {
    {"SceneMenu>ScenePilihBenua", &SceneMenu::ButtonBelajarCallback},
    {"SceneMenu>ScenePilihPermainan", &SceneMenu::ButtonBermainCallback},
    {"SceneMenu>ScenePersetujuan", &SceneMenu::ButtonSettingsCallback},
};

bool g_host = false;

class Bench : public SceneHarness {
  public:
    explicit Bench(eng::SdlBackend* window) : SceneHarness("scene_entry_window_bench"), window_(window) {
        setFlowState();
        // The harness's fresh state stops the decoding workers and forgets the host; the game
        // has both.
        eng::PictureDecoder::start(eng::SdlBackend::decoderThreads());
        if (g_host && eng::JvmHost::reconnect()) connectJvmHost(true);
        eng::Director::setBackend(window_);
        eng::Director::runFirstScene(eng::Scene::create());
        for (int i = 0; i < 2; ++i) window_->step(kFrame);
    }
    // The longest of `frames` frames, the first one counted from `t0`.
    double longestFrame(std::chrono::steady_clock::time_point t0, int frames) {
        double longest = 0;
        for (int i = 0; i < frames; ++i) {
            window_->step(kFrame);
            const auto t1 = std::chrono::steady_clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(t1 - t0).count());
            t0 = t1;
        }
        return longest;
    }
    // The longest frame from the replacement to the end of the transition.
    double enter(const Target& t, const char* transition) {
        const auto t0 = std::chrono::steady_clock::now();
        const eng::Transition how = !std::strcmp(transition, "none")    ? eng::Transition::none()
                                    : !std::strcmp(transition, "fade")  ? eng::Transition::fade(0.5f)
                                    : !std::strcmp(transition, "slide") ? eng::Transition::slideInRight(0.5f)
                                                                        : gameTransition(t.name);
        eng::Director::replaceScene(t.factory(), how);
        return longestFrame(t0, 36);
    }
    // The menu opened and settled, then one of its buttons pressed: the longest frame from the
    // press to the end of the next scene's transition (the menu's closing comes first).
    double press(const MenuPress& p) {
        eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::none());
        for (int i = 0; i < 180; ++i) window_->step(kFrame);
        auto* menu = layer<SceneMenu>();
        if (!menu) return 0;
        const auto t0 = std::chrono::steady_clock::now();
        (menu->*p.press)(menu);
        return longestFrame(t0, 120);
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

double worstOf(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void report(const char* name, const std::vector<double>& cold, const std::vector<double>& warm,
            const std::vector<double>& still, double& worst) {
    worst = std::max({worst, worstOf(cold), worstOf(warm)});
    std::printf("%-30s %9.2f %9.2f %9.2f %9.2f %9.2f\n", name, median(cold), median(warm), median(still),
                worstOf(cold), worstOf(warm));
}

}  // namespace

int main(int argc, char** argv) {
    const Options options(argc, argv);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::LaunchOptions launch;
    std::unique_ptr<eng::Backend> backend = eng::SdlBackend::create(launch);
    if (!backend) return 1;
    auto* window = static_cast<eng::SdlBackend*>(backend.get());
    if (options.host) {
        // The host starts as in the game's window: with the asset and data folders of a harness.
        Bench first(window);
        eng::Platform::setMode(eng::Platform::Mode::Desktop);
        const std::string jar = std::strcmp(options.host, "installed") ? options.host : installedHostJar();
        g_host = !jar.empty() && startJvmHost(jar, {"-Dkb.quiet=true"});
        if (!g_host) {
            std::fprintf(stderr, "bench_scene_entry_window: the Java host did not start (%s)\n", jar.c_str());
            return 1;
        }
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(window->sdlRenderer(), &info) == 0)
        std::printf("renderer: %s, transition: %s, host: %s\n", info.name, options.transition,
                    g_host ? "running" : "none");
    std::printf("%-30s %9s %9s %9s %9s %9s\n", "scene", "cold_ms", "warm_ms", "steady_ms", "cold_max",
                "warm_max");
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
        report(t.name, cold, warm, still, worst);
    }
    if (!std::strcmp(options.transition, "game")) {
        for (const MenuPress& p : kPresses) {
            if (options.only && !std::strstr(p.name, options.only)) continue;
            std::vector<double> cold, warm, still;
            for (int r = 0; r < options.runs; ++r) {
                Bench b(window);
                cold.push_back(b.press(p));
                still.push_back(b.steady());
                warm.push_back(b.press(p));
                b.leave();
            }
            report(p.name, cold, warm, still, worst);
        }
    }
    std::printf("%-30s %9.2f\n", "worst", worst);
    return 0;
}
