#pragma once
// What the in-process harnesses share: a folder of their own for the writable files, every
// static holder reset (GameStatics) on the way in and on the way out, the built asset tree, the
// headless backend, frames, touches and keys, and the recorded event stream. SceneHarness,
// ShellHarness and PromoHarness add what their suites need.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "GameStatics.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Scene.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/platform/Files.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SharedRandom.h"

class GameHarness {
  public:
    static constexpr double kFrame = eng::HeadlessBackend::kFrame;

    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    void frames(int n) { backend_->frames(n); }
    void advance(double seconds) { backend_->advance(seconds); }

    // A finger down and up at a design point, delivered in the next frame.
    void tap(float x, float y) {
        eng::EventDispatcher::queueTouch(eng::Touch::Phase::Began, ++touchId_, {x, y});
        eng::EventDispatcher::queueTouch(eng::Touch::Phase::Ended, touchId_, {x, y});
        frames(1);
    }
    void tap(eng::Vec2 p) { tap(p.x, p.y); }
    // A key pressed and released, delivered in the next frame.
    void key(int code) {
        eng::EventDispatcher::queueKey(code, true);
        eng::EventDispatcher::queueKey(code, false);
        frames(1);
    }
    void backKey() { key(eng::kKeyBack); }

    // The running scene's content layer (tag 1) as its class.
    template <class T>
    static T* layer() {
        eng::Scene* s = eng::Director::runningScene();
        return s ? dynamic_cast<T*>(s->childByTag(1)) : nullptr;
    }

    static std::vector<eng::Json> events(const char* ev) { return eng::EventStream::recorded(ev); }
    static void clearEvents() { eng::EventStream::clearRecorded(); }

  protected:
    // `root` is removed on both ends; `writable` (root or a folder in it) is the game's.
    GameHarness(std::filesystem::path root, std::filesystem::path writable)
        : root_(std::move(root)), writable_(std::move(writable)) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(writable_);
    }
    ~GameHarness() {
        GameStatics::reset();
        backend_.reset();
        // A cancelled download removes its temporary file on the HTTP worker a moment later; a
        // folder removed under it would lose an entry between listing and removing it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (eng::HttpClient::activeTransfers() > 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        if (ec)
            std::fprintf(stderr, "GameHarness: cannot remove %s: %s\n", root_.c_str(), ec.message().c_str());
    }

    static std::filesystem::path tempFolder(const std::string& name) {
        return std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    }

    // A fresh process: every holder reset, the event stream recorded, the writable folder and
    // the built asset tree in place, the shared random engine seeded.
    void resetWorld(uint32_t seed) {
        GameStatics::reset();
        eng::Log::setEchoToStderr(false);
        eng::EventStream::startRecording();
        eng::Files::setWritablePath(writable_.string());
        eng::Files::setAssetRoot(buildpaths::assetDir);
        eng::AssetPaths::setRoot(buildpaths::assetDir);
        eng::SharedRandom::seed(seed);
    }
    void makeBackend(eng::Size window) {
        backend_ = std::make_unique<eng::HeadlessBackend>(window);
        eng::Director::setBackend(backend_.get());
    }

    std::filesystem::path root_;
    std::filesystem::path writable_;
    std::unique_ptr<eng::HeadlessBackend> backend_;
    int touchId_ = 0;
};
