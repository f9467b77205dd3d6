#pragma once
// Runs one scene of the game in process on the headless backend, with every static holder of
// the engine and the game reset, a writable folder of its own and the built asset tree. The
// menu and learning tests start from any scene the player can reach and then play it with queued
// touches and keys, a frame at a time, asserting on nodes and on the event stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/core/View.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "engine/platform/UrlOpener.h"
#include "learning/CustomVar.h"
#include "menus/SceneMenuTargets.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"

class SceneHarness {
  public:
    static constexpr double kFrame = eng::HeadlessBackend::kFrame;

    explicit SceneHarness(const std::string& tag, uint32_t seed = 1)
        : dir_(std::filesystem::temp_directory_path() / ("kb_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::EventStream::reset();
        eng::EventStream::startRecording();
        eng::MainQueue::reset();
        eng::Clock::reset();
        eng::Director::reset();
        eng::EventDispatcher::reset();
        eng::View::reset();
        eng::Audio::reset();
        eng::SettingsStore::reset();
        eng::BuildSettings::reset();
        eng::UrlOpener::reset();
        eng::Files::setWritablePath(dir_.string());
        eng::Files::setAssetRoot(KB_ASSET_DIR);
        eng::AssetPaths::setRoot(KB_ASSET_DIR);
        eng::SharedRandom::seed(seed);
        NuvikUserData::reset();
        NuvikUserData::init();
        NuvikAudio::reset();
        NuvikRes::reset();
        NuvikAds::reset();
        GlobalVar::reset();
        CustomVar::reset();
        SceneMenuTargets::reset();

        eng::View::setWindowSize({1024, 768});
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::FixedHeight);
        GlobalVar::winSize = {1024, 768};
        backend_ = std::make_unique<eng::HeadlessBackend>(eng::Size{1024, 768});
        eng::Director::setBackend(backend_.get());
    }

    ~SceneHarness() {
        eng::Director::reset();
        eng::Director::setBackend(nullptr);
        backend_.reset();
        SceneMenuTargets::reset();
        eng::SettingsStore::reset();
        eng::Files::reset();
        eng::BuildSettings::reset();
        std::filesystem::remove_all(dir_);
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

    void frames(int n) { backend_->frames(n); }
    void advance(double seconds) { backend_->advance(seconds); }
    // Runs frames until `seconds` after start().
    void until(double seconds) {
        while (since() + kFrame / 2 < seconds && !eng::Director::hasEnded()) frames(1);
    }
    double since() const { return eng::EventStream::time() - t0_; }
    double t0() const { return t0_; }

    // A finger down and up at a design point, delivered in the next frame.
    void tap(float x, float y) {
        eng::EventDispatcher::queueTouch(eng::Touch::Phase::Began, ++touchId_, {x, y});
        eng::EventDispatcher::queueTouch(eng::Touch::Phase::Ended, touchId_, {x, y});
        frames(1);
    }
    void tap(eng::Vec2 p) { tap(p.x, p.y); }
    void backKey() {
        eng::EventDispatcher::queueKey(eng::kKeyBack, true);
        eng::EventDispatcher::queueKey(eng::kKeyBack, false);
        frames(1);
    }

    template <class T>
    static T* layer() {
        eng::Scene* s = eng::Director::runningScene();
        return s ? dynamic_cast<T*>(s->childByTag(1)) : nullptr;
    }

    static std::vector<eng::Json> events(const char* ev) { return eng::EventStream::recorded(ev); }
    static void clearEvents() { eng::EventStream::clearRecorded(); }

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
    std::filesystem::path dir_;
    std::unique_ptr<eng::HeadlessBackend> backend_;
    double t0_ = 0;
    int touchId_ = 0;
};
