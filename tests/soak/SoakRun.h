#pragma once
// A long run of the whole game in process on the headless backend: from a fixed seed it taps at
// random places, presses back at random moments and lets random stretches of virtual time
// pass, across every scene the game reaches. It keeps the figures a soak is judged by: scenes
// visited, taps, peak nodes of the running scene, peak playing effects, memory along the way.
// When the game ends itself (the exit panel), a fresh process on the same folder starts.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "ShellHarness.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/core/Scene.h"
#include "engine/core/TextureCache.h"
#include "engine/headless/SceneDump.h"

class SoakRun {
  public:
    struct SceneFigures {
        int visits = 0;
        int firstNodes = 0;  // nodes when first entered
        int peakNodes = 0;
    };
    struct Figures {
        double virtualSeconds = 0;
        long taps = 0, backs = 0, restarts = 0, frames = 0;
        int peakNodes = 0;
        size_t peakEffects = 0;
        long memoryStartKb = 0;      // after the first scene came up
        long memoryAllSeenKb = 0;    // once the settling part of the run is over
        long memoryPeakAfterKb = 0;  // the most after that point
        long memoryEndKb = 0;
        int texturesSettled = 0, texturesEnd = 0;  // pictures held by the texture cache
        std::map<std::string, SceneFigures> scenes;
    };

    explicit SoakRun(uint32_t seed) : rng_(seed), harness_("soak_" + std::to_string(seed)), seed_(seed) {}

    // Runs for `virtualSeconds` of the game's clock. `settleFraction` is how much of it memory is left to
    // settle before the flat stretch is measured (a fraction of the run).
    const Figures& run(double virtualSeconds, double settleFraction = 0.25) {
        harness_.start("http://127.0.0.1:9/", {1024, 768}, seed_);
        if (::testing::Test::HasFatalFailure()) return f_;
        harness_.advance(1.0);
        f_.memoryStartKb = rssKb();
        const double settleAt = virtualSeconds * settleFraction;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        while (f_.virtualSeconds < virtualSeconds) {
            const double pick = unit(rng_);
            if (pick < 0.80) {
                tap(float(unit(rng_)), float(unit(rng_)));
            } else if (pick < 0.86) {
                back();
            }
            // Mostly short pauses as a child taps, sometimes long ones (a game left alone).
            const double wait = unit(rng_) < 0.95 ? 0.05 + unit(rng_) * 1.2 : 5.0 + unit(rng_) * 40.0;
            step(wait);
            observe();
            if (eng::Director::hasEnded()) {
                ++f_.restarts;
                lastScene_ = nullptr;
                harness_.start("http://127.0.0.1:9/", {1024, 768}, seed_ + uint32_t(f_.restarts));
                if (::testing::Test::HasFatalFailure()) return f_;
                harness_.advance(1.0);
                f_.virtualSeconds += 1.0;
            }
            if (f_.memoryAllSeenKb == 0 && f_.virtualSeconds >= settleAt) {
                f_.memoryAllSeenKb = rssKb();
                f_.texturesSettled = eng::TextureCache::count();
            }
            if (f_.memoryAllSeenKb != 0) f_.memoryPeakAfterKb = std::max(f_.memoryPeakAfterKb, rssKb());
        }
        f_.memoryEndKb = rssKb();
        f_.texturesEnd = eng::TextureCache::count();
        harness_.stop();
        return f_;
    }

    static long rssKb() {
        long pages = 0, resident = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
            std::fclose(f);
        }
        return resident * (::sysconf(_SC_PAGESIZE) / 1024);
    }

  private:
    void tap(float u, float v) {
        const eng::Size size = eng::Director::visibleSize();
        const eng::Vec2 origin = eng::Director::visibleOrigin();
        const eng::Vec2 at{origin.x + u * size.width, origin.y + v * size.height};
        const int id = touchId_++;
        eng::EventDispatcher::queueTouch(eng::Touch::Phase::Began, id, at);
        eng::EventDispatcher::queueTouch(eng::Touch::Phase::Ended, id, at);
        harness_.frames(1);
        ++f_.taps;
        ++f_.frames;
    }
    void back() {
        eng::EventDispatcher::queueKey(eng::kKeyBack, true);
        eng::EventDispatcher::queueKey(eng::kKeyBack, false);
        harness_.frames(1);
        ++f_.backs;
        ++f_.frames;
    }
    void step(double seconds) {
        harness_.advance(seconds);
        f_.virtualSeconds += seconds;
        f_.frames += long(seconds * 60);
        // The event stream keeps what it records for the tests: a long run must not grow it.
        eng::EventStream::clearRecorded();
        eng::Log::clear();
    }
    static int countNodes(const eng::Node* n) {
        int c = 1;
        for (const eng::Node* child : n->children()) c += countNodes(child);
        return c;
    }
    void observe() {
        eng::Scene* scene = eng::Director::runningScene();
        if (!scene) return;
        const int nodes = countNodes(scene);
        if (scene != lastScene_) {
            lastScene_ = scene;
            const eng::Json dump = eng::SceneDump::runningScene();
            currentName_ = dump.value("scene", std::string("?"));
            SceneFigures& s = f_.scenes[currentName_];
            if (s.visits++ == 0) s.firstNodes = nodes;
        }
        SceneFigures& s = f_.scenes[currentName_];
        s.peakNodes = std::max(s.peakNodes, nodes);
        f_.peakNodes = std::max(f_.peakNodes, nodes);
        f_.peakEffects = std::max(f_.peakEffects, eng::Audio::player().playingIds().size());
    }

    std::mt19937 rng_;
    ShellHarness harness_;
    uint32_t seed_;
    Figures f_;
    int touchId_ = 1;
    eng::Scene* lastScene_ = nullptr;
    std::string currentName_;
};
