#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackServer.h"
#include "ShellHarness.h"
#include "app/SceneLoading.h"
#include "app/SceneSplash.h"
#include "engine/core/Label.h"
#include "engine/core/ProgressBar.h"
#include "engine/core/Sprite.h"
#include "engine/headless/SceneDump.h"

using eng::Json;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Timeline {
    double initShownAt = -1;   // step A: "Initializing..." appears
    double initHiddenAt = -1;  // step B: the status text is hidden
};

// Steps frame by frame until `seconds` have passed, watching the splash's status text.
Timeline watchSplash(ShellHarness& h, double seconds) {
    Timeline tl;
    eng::Ref<SceneSplash> splash(h.layer<SceneSplash>());
    EXPECT_TRUE(splash);
    if (!splash) return tl;
    const int n = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < n; ++i) {
        h.frames(1);
        const double t = eng::EventStream::time();
        eng::Label* s = splash->statusText;
        if (tl.initShownAt < 0 && s->isVisible() && s->text() == "Initializing...") tl.initShownAt = t;
        if (tl.initShownAt >= 0 && tl.initHiddenAt < 0 && !s->isVisible()) tl.initHiddenAt = t;
    }
    return tl;
}

std::vector<Json> sceneEvents() {
    return ShellHarness::events("scene");
}

// Real time: the HTTP worker logs a failed transfer from its own thread. Whether `times` log
// lines starting with `prefix` and containing `fragment` came within 20 s.
bool waitForLog(const std::string& prefix, const std::string& fragment, int times) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        int n = 0;
        for (const std::string& l : eng::Log::lines())
            n += l.rfind(prefix, 0) == 0 && l.find(fragment) != std::string::npos;
        if (n >= times) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<std::string> settingWrites(const std::string& store, const std::string& key) {
    std::vector<std::string> out;
    for (const Json& e : ShellHarness::events("setting"))
        if (e["store"] == store && e["key"] == key)
            out.push_back(e.contains("value") ? e["value"].dump() : "?");
    return out;
}

}  // namespace

TEST(Splash, FirstRunReportsInstallThenOpenPreparesTheChecksAndHandsOver) {
    LoopbackServer server;
    ShellHarness h("first");
    h.start(server.base());
    ASSERT_NE(h.layer<SceneSplash>(), nullptr);
    const Timeline tl = watchSplash(h, 8.0);

    // Both screens reported to analytics, in order.
    std::vector<std::string> screens;
    for (const Json& e : ShellHarness::events("host"))
        if (e["method"] == "logScreen") screens.push_back(e["args"][0]);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[0], "SceneSplash");
    EXPECT_EQ(screens[1], "SceneLoading");

    // The install report, then the open report, with the query keys in their order.
    ASSERT_TRUE(server.waitFor(2));
    const auto targets = server.targets();
    ASSERT_EQ(targets.size(), 2u);
    const std::string key = eng::BuildSettings::get("content.key");
    const std::regex query(
        R"(/api/(app_install|app_open)\?key=([0-9a-f]{32})&platform=android&package=([A-Za-z0-9._%-]*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(targets[0], m, query)) << targets[0];
    EXPECT_EQ(m[1], "app_install");
    EXPECT_EQ(m[2], key);
    ASSERT_TRUE(std::regex_match(targets[1], m, query)) << targets[1];
    EXPECT_EQ(m[1], "app_open");
    // The stream shows both requests without the access key.
    const auto http = ShellHarness::events("http");
    ASSERT_EQ(http.size(), 2u);
    EXPECT_NE(http[0]["url"].get<std::string>().find("api/app_install"), std::string::npos);
    EXPECT_NE(http[1]["url"].get<std::string>().find("api/app_open"), std::string::npos);
    for (const Json& e : http) EXPECT_EQ(e["url"].get<std::string>().find(key), std::string::npos);

    // Stored values of a first start.
    EXPECT_EQ(settingWrites("plain", "f_st"), std::vector<std::string>{"false"});
    EXPECT_FALSE(eng::SettingsStore::getBool("f_st", true));
    EXPECT_FALSE(eng::SettingsStore::getBool("assetLoaded", true));
    EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 17);
    const float archive = static_cast<float>(eng::Files::size(SceneSplash::kResourceArchive));
    EXPECT_GT(archive, 0.0f) << "the resource archive ships with the assets";
    EXPECT_EQ(NuvikUserData::LoadFloatData("ZIP_SIZE", 0), archive);
    EXPECT_EQ(settingWrites("protected", "FORCE_UNZIP").size(), 1u);
    EXPECT_EQ(settingWrites("protected", "ZIP_SIZE").size(), 1u);
    // The host reports the default version: a fresh install does not store it again.
    EXPECT_TRUE(settingWrites("plain", "APP_VERSION").empty());

    // "Initializing..." for 0.25 s, inside the intro's random window.
    ASSERT_GT(tl.initShownAt, 0);
    ASSERT_GT(tl.initHiddenAt, 0);
    EXPECT_NEAR(tl.initHiddenAt - tl.initShownAt, 0.25, 1.5 * kFrame);
    EXPECT_GE(tl.initShownAt, 4.65 - kFrame);
    EXPECT_LE(tl.initShownAt, 6.05 + kFrame);

    // Splash -> loading 0.4 s after step B -> menu 1.0 s and one update after the loading scene.
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0]["name"], "SceneSplash");
    EXPECT_EQ(scenes[0]["transition"], "none");
    EXPECT_EQ(scenes[1]["name"], "SceneLoading");
    EXPECT_EQ(scenes[1]["transition"], "fade");
    EXPECT_NEAR(scenes[1]["duration"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(scenes[2]["name"], "SceneMenu");
    EXPECT_EQ(scenes[2]["transition"], "fade");
    EXPECT_NEAR(scenes[2]["duration"].get<double>(), 0.5, 1e-6);
    const double tLoading = scenes[1]["t"].get<double>();
    const double tMenu = scenes[2]["t"].get<double>();
    EXPECT_NEAR(tLoading - tl.initHiddenAt, 0.4, 1.5 * kFrame);
    EXPECT_NEAR(tMenu - tLoading, 1.0 + kFrame, 1.5 * kFrame);

    // The jingle plays at 1.5 s and is released before the fade is requested.
    const auto all = eng::EventStream::recorded();
    int play = -1;
    for (size_t i = 0; i < all.size() && play < 0; ++i)
        if (all[i]["ev"] == "sound" && all[i]["op"] == "play" &&
            all[i]["path"].get<std::string>().find("splash/sfx/nuvikworks.ogg") != std::string::npos)
            play = static_cast<int>(i);
    ASSERT_GE(play, 0);
    EXPECT_NEAR(all[play]["t"].get<double>(), 1.5, 1.5 * kFrame);
    int uncache = -1, fade = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]["ev"] == "sound" && all[i]["op"] == "uncache" &&
            all[i]["path"].get<std::string>().find("splash/sfx/nuvikworks") != std::string::npos)
            uncache = static_cast<int>(i);
        if (all[i]["ev"] == "scene" && all[i]["name"] == "SceneLoading") fade = static_cast<int>(i);
    }
    ASSERT_GE(uncache, 0);
    EXPECT_LT(uncache, fade);

    // A second start: only the open report, the checks find everything current.
    LoopbackServer second;
    h.start(second.base());
    const Timeline again = watchSplash(h, 8.0);
    ASSERT_TRUE(second.waitFor(1));
    second.stop();
    const auto t2 = second.targets();
    ASSERT_EQ(t2.size(), 1u);
    EXPECT_EQ(t2[0].rfind("/api/app_open?", 0), 0u) << t2[0];
    EXPECT_TRUE(settingWrites("plain", "f_st").empty());
    EXPECT_TRUE(settingWrites("protected", "FORCE_UNZIP").empty());
    EXPECT_TRUE(settingWrites("protected", "ZIP_SIZE").empty());
    // Nothing ever marks the data prepared (the assets are read where they ship), so the status
    // step shows again.
    EXPECT_GT(again.initShownAt, 0);
    EXPECT_EQ(sceneEvents().size(), 3u);
}

// Each check clears "assetLoaded" only for its own reason and stores the current value.
TEST(Splash, PreparationChecksClearTheFlagForEachReason) {
    struct Case {
        const char* name;
        int revision;         // stored "FORCE_UNZIP" before the start
        float sizeDelta;      // added to the real archive size for the stored "ZIP_SIZE"
        const char* version;  // stored "APP_VERSION"
        bool cleared;
        std::vector<std::string> writes;  // keys written by the checks, in order
    };
    const std::vector<Case> cases = {
        {"all current", 17, 0, "1.0.0", false, {}},
        {"older revision", 16, 0, "1.0.0", true, {"assetLoaded", "FORCE_UNZIP"}},
        {"other archive", 17, 512, "1.0.0", true, {"assetLoaded", "ZIP_SIZE"}},
        {"other version", 17, 0, "0.9.1", true, {"assetLoaded", "APP_VERSION"}},
        {"everything",
         3,
         -1,
         "2.0",
         true,
         {"assetLoaded", "FORCE_UNZIP", "assetLoaded", "ZIP_SIZE", "assetLoaded", "APP_VERSION"}},
    };
    const std::string base = "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness h("checks");
        h.start(base);  // keys the protected store; this first start prepares everything
        const float archive = static_cast<float>(eng::Files::size(SceneSplash::kResourceArchive));
        NuvikUserData::SaveIntData("FORCE_UNZIP", c.revision);
        NuvikUserData::SaveFloatData("ZIP_SIZE", archive + c.sizeDelta);
        eng::SettingsStore::setString("APP_VERSION", c.version);
        eng::SettingsStore::setBool("assetLoaded", true);

        h.start(base);
        std::vector<std::string> writes;
        for (const Json& e : ShellHarness::events("setting")) {
            const std::string k = e["key"];
            if (k == "assetLoaded" || k == "FORCE_UNZIP" || k == "ZIP_SIZE" || k == "APP_VERSION")
                writes.push_back(k);
        }
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(eng::SettingsStore::getBool("assetLoaded", true), !c.cleared);
        EXPECT_EQ(NuvikUserData::LoadIntData("FORCE_UNZIP", 0), 17);
        EXPECT_EQ(NuvikUserData::LoadFloatData("ZIP_SIZE", 0), archive);
        EXPECT_EQ(eng::SettingsStore::getString("APP_VERSION", ""), GlobalVar::jniGetVersion());

        // With the data marked prepared the status step shows nothing.
        if (!c.cleared) {
            eng::Ref<SceneSplash> splash(h.layer<SceneSplash>());
            const Timeline tl = watchSplash(h, 6.5);
            EXPECT_LT(tl.initShownAt, 0);
            EXPECT_EQ(splash->statusText->text(), "");
        }
    }
}

// A service that refuses or never answers: the screen is the same, frame for frame.
TEST(Splash, UnreachableServiceChangesNothingOnScreen) {
    // `settle` runs while the run's process state still exists (its HTTP transfers included).
    auto record = [](const std::string& base, const char* tag, const std::function<void()>& settle) {
        ShellHarness h(tag);
        h.start(base);
        std::vector<std::string> shots;
        for (double t : {1.0, 2.0, 3.0, 4.7, 5.5, 6.2, 6.8, 8.0}) {
            h.advance(t - eng::EventStream::time());
            shots.push_back(eng::SceneDump::runningScene().dump());
        }
        for (const Json& e : sceneEvents()) shots.push_back(e.dump());
        settle();
        return shots;
    };
    LoopbackServer answering;
    const auto reference = record(answering.base(), "ok", [&] { EXPECT_TRUE(answering.waitFor(2)); });

    // Both reports reach the silent service too (each connection is read on its own), and
    // both refused ones end as failures: the runs did the same work, only the answers differ.
    LoopbackServer silent(LoopbackServer::Mode::NeverAnswer);
    const auto hanging = record(silent.base(), "silent", [&] { EXPECT_TRUE(silent.waitFor(2)); });
    const auto refused = record(
        "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/", "refused",
        [] { EXPECT_TRUE(waitForLog("HttpClient: GET http://127.0.0.1:", "failed: cannot connect", 2)); });

    ASSERT_EQ(reference.size(), hanging.size());
    ASSERT_EQ(reference.size(), refused.size());
    for (size_t i = 0; i < reference.size(); ++i) {
        EXPECT_EQ(reference[i], hanging[i]) << "step " << i;
        EXPECT_EQ(reference[i], refused[i]) << "step " << i;
    }
}

// Neither scene takes the back key or touches: the hand-overs come at the same moments.
TEST(Splash, BackKeyAndTouchesChangeNothing) {
    const std::string base = "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/";
    auto times = [&](bool poke, const char* tag) {
        ShellHarness h(tag);
        h.start(base);
        for (int i = 0; i < 8 * 60; ++i) {
            if (poke && i % 20 == 0) {
                eng::EventDispatcher::queueKey(eng::kKeyBack, true);
                eng::EventDispatcher::queueKey(eng::kKeyBack, false);
                eng::EventDispatcher::queueTouch(eng::Touch::Phase::Began, 1, {512, 384});
                eng::EventDispatcher::queueTouch(eng::Touch::Phase::Ended, 1, {512, 384});
            }
            h.frames(1);
        }
        std::vector<std::string> out;
        for (const Json& e : sceneEvents()) out.push_back(e.dump());
        return out;
    };
    const auto quiet = times(false, "quiet");
    const auto poked = times(true, "poked");
    ASSERT_EQ(quiet.size(), 3u);
    EXPECT_EQ(quiet, poked);
}

TEST(Splash, LayoutFollowsTheVisibleSize) {
    struct Case {
        eng::Size window;
        float W;
        float relX;
    };
    for (Case c : {Case{{1920, 1080}, 1024, 0}, Case{{1280, 1024}, 960, -32}}) {
        SCOPED_TRACE(c.W);
        ShellHarness h("layout");
        h.start("http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/", c.window);
        eng::Ref<SceneSplash> splash(h.layer<SceneSplash>());
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash->loadingPanel->position(), eng::Vec2(c.relX + 512, 180));
        EXPECT_EQ(splash->loadingBar->position(), eng::Vec2(c.relX + 512, 180));
        EXPECT_EQ(splash->statusText->position(), eng::Vec2(c.relX + 512, 180));
        EXPECT_EQ(splash->loadingPanel->scaleY(), 0);
        EXPECT_EQ(splash->loadingBar->type(), eng::ProgressBar::Type::Bar);
        EXPECT_EQ(splash->loadingBar->midpoint(), eng::Vec2(0, 0));
        EXPECT_EQ(splash->loadingBar->changeRate(), eng::Vec2(1, 0));
        EXPECT_EQ(splash->statusText->localZOrder(), 25);
        EXPECT_EQ(splash->statusText->textColor(), (eng::Color4B{127, 127, 127, 255}));

        // After the intro's slides every logo piece rests where it belongs.
        h.advance(2.5);
        std::map<std::string, eng::Vec2> at;
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && !s->file().empty()) {
                const std::string f = s->file().substr(s->file().rfind('/') + 1);
                if (f != "GarisNuvik.png") at[f] = s->worldAnchorPosition();
            }
            for (eng::Node* k : n->children()) walk(k);
        };
        walk(splash.get());
        ASSERT_EQ(at.count("LogoNuvik.png"), 1u) << "splash pictures present in the asset tree";
        EXPECT_NEAR(at["LogoNuvik.png"].x, c.W / 2 - 325, 0.01);
        EXPECT_NEAR(at["TextNuvik.png"].x, c.W / 2 + 5, 0.01);
        EXPECT_NEAR(at["TextWorks.png"].x, c.W / 2 + 305, 0.01);
        EXPECT_NEAR(at["LogoNuvik.png"].y, 384, 0.01);
    }
}

// Seven grey streaks at random heights, each starting 0.2 to 0.4 s after the one before, the
// first at 1.5 s; the status step follows the last one's delay. Several seeds, same rules.
TEST(Splash, StreaksStartOneAfterAnotherAtRandomHeights) {
    const std::string base = "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/";
    for (uint32_t seed : {1u, 7u, 4242u}) {
        SCOPED_TRACE(seed);
        ShellHarness h("streaks");
        h.start(base, {1024, 768}, seed);
        eng::Ref<SceneSplash> splash(h.layer<SceneSplash>());
        std::vector<eng::Sprite*> streaks;
        for (eng::Node* n : splash->children()) {
            auto* s = dynamic_cast<eng::Sprite*>(n);
            if (s && n->localZOrder() == -1 && n->rotation() == 90) streaks.push_back(s);
        }
        ASSERT_EQ(streaks.size(), 7u);
        std::vector<float> startX;
        for (eng::Sprite* s : streaks) {
            EXPECT_EQ(s->opacity(), 155);
            EXPECT_EQ(s->color(), (eng::Color3B{166, 166, 166}));
            EXPECT_EQ(s->scaleY(), 2);
            const float y = s->position().y;
            EXPECT_GE(y, 184);
            EXPECT_LE(y, 584);
            EXPECT_EQ(y, std::floor(y));
            EXPECT_NEAR(s->position().x, -s->boundingBox().size.height, 1e-3);
            startX.push_back(s->position().x);
        }
        std::vector<double> started(7, -1);
        const Timeline tl = [&] {
            Timeline t;
            for (int i = 0; i < 7 * 60; ++i) {
                h.frames(1);
                const double now = eng::EventStream::time();
                for (size_t k = 0; k < 7; ++k)
                    if (started[k] < 0 && streaks[k]->position().x != startX[k]) started[k] = now;
                eng::Label* st = splash->statusText;
                if (t.initShownAt < 0 && st->isVisible() && st->text() == "Initializing...")
                    t.initShownAt = now;
            }
            return t;
        }();
        // A streak moves from the frame after its delay ends.
        EXPECT_NEAR(started[0], 1.5 + kFrame, 1.5 * kFrame);
        for (size_t k = 1; k < 7; ++k) {
            ASSERT_GT(started[k], 0) << k;
            EXPECT_GE(started[k] - started[k - 1], 0.2 - 1.5 * kFrame) << k;
            EXPECT_LE(started[k] - started[k - 1], 0.4 + 1.5 * kFrame) << k;
        }
        EXPECT_GE(started[6], 2.7 - kFrame);
        EXPECT_LE(started[6], 3.9 + 2 * kFrame);
        // Status step: 1.5 s, then the running delay after the seventh streak, plus 0.25 s.
        const double afterLast = tl.initShownAt - 1.5 - 0.25 - 1.5;
        EXPECT_GE(afterLast, started[6] - 1.5 + 0.2 - 2 * kFrame);
        EXPECT_LE(afterLast, started[6] - 1.5 + 0.4 + 2 * kFrame);
        // They cross the screen and fade out within 0.5 s of starting.
        for (eng::Sprite* s : streaks) {
            EXPECT_FLOAT_EQ(s->position().x, 1500);
            EXPECT_EQ(s->opacity(), 0);
        }
    }
}

// The first-use poll: progress text while the unpacker works; when it is done, the data is
// marked prepared and the bar runs, ending in the loading scene 0.4 s later.
TEST(Splash, UnpackingPollShowsProgressThenMarksTheDataPrepared) {
    ShellHarness h("poll");
    h.start("http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/");
    eng::Ref<SceneSplash> splash(h.layer<SceneSplash>());
    ASSERT_TRUE(splash);
    splash->stopAllActions();  // the intro would reach the bar on its own
    NuvikRes::unzDone = false;
    NuvikRes::unzTotal = 10;
    NuvikRes::unzProcessed = 4;
    splash->update(kFrame);
    EXPECT_EQ(splash->statusText->text(), "Preparing for first use " + NuvikRes::getUnzipProgress());
    EXPECT_FALSE(eng::SettingsStore::getBool("assetLoaded", false));

    NuvikRes::unzDone = true;
    const double t0 = eng::EventStream::time();
    splash->update(kFrame);
    EXPECT_TRUE(eng::SettingsStore::getBool("assetLoaded", false));
    EXPECT_FALSE(splash->statusText->isVisible());
    h.advance(1.0);
    const auto scenes = sceneEvents();
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "SceneLoading");
    EXPECT_NEAR(scenes[1]["t"].get<double>() - t0, 0.4, 1.5 * kFrame);
    EXPECT_EQ(splash->loadingBar->percentage(), 100);
    NuvikRes::reset();
}
