#pragma once
// Runs the promotion pieces in process on the headless backend: every static holder of the
// engine and the game reset, a writable folder of its own, the built asset tree and the
// catalogue service pointed at a loopback server. Downloads and reports go over real sockets
// on the HTTP worker; the catalogue's retry thread sleeps on the virtual clock, and the helpers
// below let it catch up before each frame so that its wake-ups fall on known frames.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "GameHarness.h"
#include "advertising/NuvikCrossAds.h"
#include "app/GlobalVar.h"
#include "engine/base/Clock.h"
#include "engine/base/MainQueue.h"
#include "engine/core/Layer.h"
#include "engine/core/View.h"
#include "engine/platform/HttpClient.h"
#include "services/NuvikUserData.h"

namespace fs = std::filesystem;

class PromoHarness : public GameHarness {
  public:
    explicit PromoHarness(const std::string& tag, eng::Size window = {1024, 768})
        : GameHarness(tempFolder("kb_promo_" + tag), tempFolder("kb_promo_" + tag) / "data") {
        resetWorld(1);
        NuvikUserData::init();
        eng::View::setWindowSize(window);
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::FixedHeight);
        GlobalVar::winSize = eng::View::visibleSize();
        makeBackend(window);
    }

    const fs::path& root() const { return root_; }
    std::string writable() const { return eng::Files::writablePath(); }

    // A unit's picture file in the writable folder, as a finished download leaves it.
    void putPicture(const std::string& unit, const std::string& bytes) {
        fs::create_directories(writable_ / "internal");
        std::ofstream(writable_ / "internal" / ("unit_" + unit + "_ads.png"), std::ios::binary) << bytes;
    }

    // An empty scene with one layer (tag 1), run as the first scene; returns the layer.
    eng::Layer* startEmpty(const char* name = "SceneHost") {
        eng::Scene* s = eng::Scene::create();
        s->setName(name);
        eng::Layer* l = eng::Layer::create();
        l->setTag(1);
        s->addChild(l);
        eng::EventStream::clearRecorded();
        eng::Director::runFirstScene(s);
        return l;
    }
    template <class T>
    T* start(eng::Scene* (*factory)()) {
        eng::EventStream::clearRecorded();
        eng::Director::runFirstScene(factory());
        return layer<T>();
    }

    // Frames up to `seconds` of virtual time from now.
    void run(double seconds) {
        const double end = eng::Clock::now() + seconds;
        while (eng::Clock::now() + kFrame / 2 < end) frames(1);
    }
    // Frames (and real time for the HTTP worker) until `done` holds; false after `limit`.
    template <class Pred>
    bool pumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Every transfer finished and its callback delivered.
    bool settle() {
        return pumpUntil(
            [] { return eng::HttpClient::activeTransfers() == 0 && eng::MainQueue::pending() == 0; });
    }

    // Retry thread started at `start`: before the next frame, it must have handed over every
    // task due by now and be back asleep.
    void catchUpRetry(double start) {
        // The same sums as the thread's own wake-up times (the clock adds 1/60 per frame, so
        // "25 s" falls just before or after a frame edge).
        const double now = eng::Clock::now();
        int due = 1;
        while (now >= start + due * 25.0) ++due;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((NuvikCrossAds::retryWakeups() < due || !NuvikCrossAds::isRetryThreadWaiting()) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }

    // Addresses of the view reports and opened addresses since the last clear.
    static std::vector<std::string> httpUrls() {
        std::vector<std::string> out;
        for (const eng::Json& e : events("http")) out.push_back(e["url"]);
        return out;
    }
    static std::vector<std::string> openedUrls() {
        std::vector<std::string> out;
        for (const eng::Json& e : events("url")) out.push_back(e["url"]);
        return out;
    }
    static int timesPlayed(const std::string& path) {
        int n = 0;
        for (const eng::Json& e : events("sound")) n += e["op"] == "play" && e.value("path", "") == path;
        return n;
    }
};
