// The whole start of the app in process: start-up hands the package name to the catalogue, whose
// pictures arrive during the splash, so the menu opens with the full side panel.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "CatalogueServer.h"
#include "PromoHarness.h"
#include "TestPng.h"
#include "app/KipraApp.h"
#include "engine/base/Clock.h"
#include "engine/core/ButtonGroup.h"
#include "engine/headless/Launcher.h"
#include "engine/platform/SettingsStore.h"
#include "menus/SceneMenu.h"

namespace {

// Frames until the menu runs with no transition in progress; null when it does not come.
SceneMenu* waitForMenu(PromoHarness& h) {
    SceneMenu* menu = nullptr;
    h.pumpUntil(
        [&] {
            eng::Scene* s = eng::Director::runningScene();
            menu =
                s && !eng::Director::isInTransition() ? dynamic_cast<SceneMenu*>(s->childByTag(1)) : nullptr;
            return menu != nullptr;
        },
        std::chrono::seconds(30));
    return menu;
}

TEST(StartUp, TheMenuOpensWithTheStripOfTheCatalogueDownloadedAtStart) {
    CatalogueServer server;
    PromoHarness h("startup");
    eng::Launcher::reset();
    eng::BuildSettings::set("catalogue.base", server.base());
    eng::BuildSettings::set("content.base", "http://127.0.0.1:1/");
    // Without the Java host the package name is the host call's soft default, empty.
    const std::string request = "/cross/v2/ads_request//android";
    std::string doc = R"({"ads":[)";
    for (int i = 1; i <= 4; ++i) {
        const std::string path = "/pics/" + std::to_string(i) + ".png";
        server.route(path, 200, testpng::make(80, 80, {200, 50, 50}, {50, 50, 200}));
        if (i > 1) doc += ",";
        doc += R"({"id_unit":)";
        doc += std::to_string(60 + i);
        doc += R"(,"name_unit":"icon_ads)";
        doc += std::to_string(i);
        doc += R"(","url_image":")";
        doc += server.base();
        doc += path.substr(1);
        doc += R"("})";
    }
    server.route(request, 200, doc + "]}");

    std::unique_ptr<eng::Application> app = KipraApp::create();
    ASSERT_TRUE(app->onStart());
    const long framesAtStart = eng::Director::frameCount();
    ASSERT_TRUE(server.waitFor(request));
    // The catalogue and its pictures arrive while the splash is up: the virtual clock stands
    // (only the main-thread queue is drained) until they are in, however slow the machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(NuvikCrossAds::isLoaded("icon_ads4") && NuvikCrossAds::adsVector.size() == 4) &&
           std::chrono::steady_clock::now() < until) {
        eng::MainQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(NuvikCrossAds::isLoaded("icon_ads4") && NuvikCrossAds::adsVector.size() == 4);
    ASSERT_EQ(eng::Director::frameCount(), framesAtStart) << "no frame has run yet";

    SceneMenu* menu = waitForMenu(h);
    ASSERT_NE(menu, nullptr);
    eng::Node* panel = menu->childByName("SIDE_ADS");
    ASSERT_NE(panel, nullptr);
    eng::ButtonGroup* group = nullptr;
    for (eng::Node* c : panel->children())
        if (auto* g = dynamic_cast<eng::ButtonGroup*>(c)) group = g;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->childCount(), 5);  // the tab and four icons
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(server.waitFor("/cross/v2/ads_view/" + std::to_string(60 + i) + "//android")) << i;
    eng::Director::reset();
    app.reset();
}

// A build without services: from start-up through the menu and a minute on it, nothing is
// requested or opened, the retry thread never starts, and a picture a former run left on disk
// is not offered: its click would lead nowhere, so the menu has no side panel at all.
TEST(StartUp, WithEmptyServiceAddressesNothingIsRequestedOpenedOrRetried) {
    PromoHarness h("noservice");
    eng::Launcher::reset();
    eng::BuildSettings::set("catalogue.base", "");
    eng::BuildSettings::set("content.base", "");
    h.putPicture("icon_ads1", testpng::make(80, 80, {200, 50, 50}, {50, 50, 200}));

    std::unique_ptr<eng::Application> app = KipraApp::create();
    ASSERT_TRUE(app->onStart());
    ASSERT_NE(waitForMenu(h), nullptr);
    h.run(60);
    ASSERT_TRUE(h.settle());
    // The first start is still recorded, so a later build with a service does not report it.
    EXPECT_FALSE(eng::SettingsStore::getBool("f_st", true));
    EXPECT_FALSE(NuvikCrossAds::isLoaded("icon_ads1"));
    eng::Node* menu = eng::Director::runningScene()->childByTag(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->childByName("SIDE_ADS"), nullptr);
    NuvikCrossAds::open("icon_ads1");
    EXPECT_TRUE(PromoHarness::httpUrls().empty()) << PromoHarness::httpUrls().front();
    EXPECT_TRUE(PromoHarness::openedUrls().empty()) << PromoHarness::openedUrls().front();
    EXPECT_EQ(NuvikCrossAds::retryWakeups(), 0);
    EXPECT_EQ(eng::Clock::sleepers(), 0);
    EXPECT_TRUE(NuvikCrossAds::adsVector.empty());
    eng::Director::reset();
    app.reset();
}

}  // namespace
