#pragma once
// Runs the app in process on the headless backend, the way the binary does, with a writable
// folder of its own and the content service pointed at a loopback address. Everything the app
// keeps in static state is reset between runs, except what a real restart keeps: the files in
// the writable folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "advertising/NuvikAds.h"
#include "app/GlobalVar.h"
#include "app/KipraApp.h"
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
#include "engine/headless/Launcher.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "learning/CustomVar.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"

class ShellHarness {
  public:
    explicit ShellHarness(const std::string& tag)
        : dir_(std::filesystem::temp_directory_path() /
               ("kb_shell_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ShellHarness() {
        stop();
        eng::Files::reset();
        eng::BuildSettings::reset();
        std::filesystem::remove_all(dir_);
    }

    // A fresh process on the same writable folder.
    void start(const std::string& contentBase, eng::Size window = {1024, 768}, uint32_t seed = 1) {
        stop();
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
        eng::Launcher::reset();
        eng::SettingsStore::reset();
        eng::HttpClient::reset();
        eng::BuildSettings::reset();
        eng::Files::setWritablePath(dir_.string());
        eng::Files::setAssetRoot(KB_ASSET_DIR);
        eng::AssetPaths::setRoot(KB_ASSET_DIR);
        eng::BuildSettings::set("content.base", contentBase);
        eng::SharedRandom::seed(seed);
        NuvikUserData::reset();
        NuvikAudio::reset();
        NuvikRes::reset();
        NuvikAds::reset();
        GlobalVar::reset();
        CustomVar::reset();

        eng::View::setWindowSize(window);
        backend_ = std::make_unique<eng::HeadlessBackend>(window);
        eng::Director::setBackend(backend_.get());
        app_ = KipraApp::create();
        ASSERT_TRUE(app_->onStart());
    }

    void stop() {
        if (!backend_) return;
        eng::Director::reset();
        eng::Director::setBackend(nullptr);
        app_.reset();
        backend_.reset();
        eng::HttpClient::reset();
        eng::SettingsStore::reset();
    }

    void frames(int n) { backend_->frames(n); }
    void advance(double seconds) { backend_->advance(seconds); }
    eng::Application& app() { return *app_; }
    const std::filesystem::path& dir() const { return dir_; }

    // The running scene's content layer (tag 1) as its class.
    template <class T>
    T* layer() const {
        eng::Scene* s = eng::Director::runningScene();
        return s ? dynamic_cast<T*>(s->childByTag(1)) : nullptr;
    }

    static std::vector<eng::Json> events(const char* ev) { return eng::EventStream::recorded(ev); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<eng::HeadlessBackend> backend_;
    std::unique_ptr<eng::Application> app_;
};
