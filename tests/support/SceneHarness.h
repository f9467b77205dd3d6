#pragma once
// Runs one scene of the game in process on the headless backend, with every static holder of
// the engine and the game reset, a writable folder of its own and the built asset tree. The
// menu and learning tests start from any scene the player can reach and then play it with queued
// touches and keys, a frame at a time, asserting on nodes and on the event stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameHarness.h"
#include "app/GlobalVar.h"
#include "engine/core/View.h"
#include "services/NuvikUserData.h"

class SceneHarness : public GameHarness {
  public:
    explicit SceneHarness(const std::string& tag, uint32_t seed = 1)
        : GameHarness(tempFolder("kb_" + tag), tempFolder("kb_" + tag)) {
        resetWorld(seed);
        NuvikUserData::init();
        eng::View::setWindowSize({1024, 768});
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::FixedHeight);
        GlobalVar::winSize = {1024, 768};
        makeBackend({1024, 768});
    }

    // Builds the scene with its factory and runs it as the first one; returns its content layer.
    // The recorded events start just before the factory, so what the set-up and the opening
    // play and call is there; t0 is that moment.
    template <class T>
    T* start(eng::Scene* (*factory)()) {
        eng::EventStream::clearRecorded();
        t0_ = eng::EventStream::time();
        eng::Director::runFirstScene(factory());
        return layer<T>();
    }

    // Runs frames until `seconds` after start().
    void until(double seconds) {
        while (since() + kFrame / 2 < seconds && !eng::Director::hasEnded()) frames(1);
    }
    double since() const { return eng::EventStream::time() - t0_; }
    double t0() const { return t0_; }

    // Paths of the sounds started since the last clear, in order ("sfx/touch.ogg", ...).
    static std::vector<std::string> played(bool music = false) {
        std::vector<std::string> out;
        for (const eng::Json& e : events("sound"))
            if (e["op"] == "play" && e.value("music", false) == music) out.push_back(e["path"]);
        return out;
    }
    static bool wasPlayed(const std::string& path) {
        for (const std::string& p : played())
            if (p == path) return true;
        return false;
    }
    // A sound by its name without "sfx/" and extension, found under sfx/ or a voice folder.
    static int timesHeard(const std::string& name) {
        int n = 0;
        for (const std::string& p : played())
            n += p == "sfx/" + name + ".ogg" || p == "sfx/voices_id/" + name + ".ogg" ||
                 p == "sfx/voices_en/" + name + ".ogg";
        return n;
    }
    static bool heard(const std::string& name) { return timesHeard(name) > 0; }
    // Host calls by method name, in order.
    static std::vector<std::string> hostMethods() {
        std::vector<std::string> out;
        for (const eng::Json& e : events("host")) out.push_back(e["method"]);
        return out;
    }

  private:
    double t0_ = 0;
};
