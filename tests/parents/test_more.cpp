// The more-apps page on the headless backend, with its scripted web view fetching the catalogue
// from a web server on 127.0.0.1: loading, a followed link, the exit marker, the back key and a
// failed load.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PageServer.h"
#include "ParentsSupport.h"
#include "RunningMore.h"
#include "SceneHarness.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "engine/platform/ScriptedWebView.h"
#include "menus/SceneMenu.h"
#include "menus/SceneMore.h"

using eng::Vec2;

namespace {

const char* kMarker = "kipra:exit";

eng::ScriptedWebView* scripted(SceneMore* m) {
    return m ? dynamic_cast<eng::ScriptedWebView*>(m->pageView.get()) : nullptr;
}

int count(const std::vector<eng::Json>& events, const char* key, const std::string& value) {
    int n = 0;
    for (const eng::Json& e : events) n += e.value(key, "") == value;
    return n;
}

class MoreTest : public testing::Test {
  protected:
    void SetUp() override {
        server.route("/more/", {"<html><body><a href='/app/1'>app</a></body></html>"});
        h.reset();
        h = std::make_unique<SceneHarness>("more");
        eng::BuildSettings::set("page.more", server.url("/more/"));
        eng::BuildSettings::set("page.exit_marker", kMarker);
    }
    SceneMore* startMore() {
        eng::EventStream::clearRecorded();
        eng::Director::runFirstScene(SceneMore::scene());
        return more = runningMore();
    }
    // Frames on the virtual clock while the page comes over the loopback (real time), until
    // done() or 10 s of real time.
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            h->frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool waitLoaded() {
        return waitFor([this] { return more && more->pageLoaded; });
    }

    PageServer server;
    std::unique_ptr<SceneHarness> h;
    SceneMore* more = nullptr;
};

TEST_F(MoreTest, BuildsAWhitePageWithATurningLoaderAndStartsLoading) {
    server.holdAnswers("/more/");
    startMore();
    ASSERT_NE(more, nullptr);
    EXPECT_NE(more->tag(), 1) << "the page scene carries no tag";
    const auto host = SceneHarness::events("host");
    ASSERT_GE(host.size(), 2u);
    EXPECT_EQ(host[0]["method"], "logScreen");
    EXPECT_EQ(host[0]["args"], eng::Json::array({"SceneMore"}));
    EXPECT_EQ(host[1]["method"], "hideBanner");

    EXPECT_EQ(more->pageAddress, server.url("/more/"));
    EXPECT_FALSE(more->leaving);
    EXPECT_FALSE(more->pageLoaded);
    eng::ColorLayer* white = nullptr;
    for (eng::Node* c : more->children())
        if (auto* l = dynamic_cast<eng::ColorLayer*>(c)) white = l;
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->color(), (eng::Color3B{255, 255, 255}));
    EXPECT_EQ(white->opacity(), 255);
    EXPECT_EQ(white->contentSize(), eng::Size(1024, 768));

    ASSERT_NE(more->loader, nullptr);
    EXPECT_NE(more->loader->file().find("internal/Loader.png"), std::string::npos);
    EXPECT_EQ(more->loader->color(), (eng::Color3B{255, 102, 0}));
    EXPECT_FLOAT_EQ(more->loader->scaleX(), 0.75f);
    EXPECT_EQ(more->loader->position(), Vec2(512, 384));
    EXPECT_EQ(more->loader->localZOrder(), 10);
    EXPECT_TRUE(more->loader->isVisible());

    eng::ScriptedWebView* view = scripted(more);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(view->scalesPageToFit());
    EXPECT_EQ(view->frame().x, 0);
    EXPECT_EQ(view->frame().y, 0);
    EXPECT_EQ(view->frame().width, 1024);
    EXPECT_EQ(view->frame().height, 768);
    EXPECT_EQ(count(SceneHarness::events("webview"), "op", "load"), 1);
    EXPECT_EQ(view->currentUrl(), server.url("/more/"));

    // A step of 30 degrees every 0.075 s, for as long as the page loads.
    h->advance(0.3);
    const float turned = more->loader->rotation();
    EXPECT_GE(turned, 90.0f);
    EXPECT_EQ(std::fmod(turned, 30.0f), 0.0f);
    h->advance(0.3);
    EXPECT_GT(more->loader->rotation(), turned);
    EXPECT_FALSE(more->pageLoaded);
    EXPECT_TRUE(more->loader->isVisible());
}

TEST_F(MoreTest, FinishedLoadShowsThePageAndHidesTheLoader) {
    startMore();
    ASSERT_TRUE(waitLoaded());
    EXPECT_FALSE(more->loader->isVisible());
    EXPECT_TRUE(more->pageView->isVisible());
    EXPECT_EQ(server.count("/more/"), 1);
    EXPECT_TRUE(SceneHarness::events("alert").empty());
    EXPECT_NE(scripted(more)->lastPage().find("/app/1"), std::string::npos);
}

// On the loaded catalogue a link goes to the platform and the page starts again in a new scene,
// at once and without a transition, with the loader turning again.
TEST_F(MoreTest, FollowedLinkOpensInTheBrowserAndRebuildsThePage) {
    startMore();
    ASSERT_TRUE(waitLoaded());
    SceneMore* first = more;
    SceneHarness::clearEvents();
    const std::string link = server.url("/app/1?id=com.example.flags");
    server.holdAnswers("/more/");
    EXPECT_TRUE(scripted(first)->navigate(link));
    const auto urls = SceneHarness::events("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], link);
    EXPECT_FALSE(first->pageLoaded);
    const auto changes = sceneChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "SceneMore");
    EXPECT_EQ(changes[0].transition, "none");
    EXPECT_TRUE(SceneHarness::played().empty()) << "a followed link is not a leave";

    h->frames(1);
    more = runningMore();
    ASSERT_NE(more, nullptr);
    EXPECT_NE(more, first);
    EXPECT_TRUE(more->loader->isVisible());
    EXPECT_FALSE(more->pageView->isVisible());
    EXPECT_FALSE(more->pageLoaded);
    server.releaseAnswers();
    ASSERT_TRUE(waitLoaded());
    EXPECT_EQ(server.count("/more/"), 2) << "the catalogue is loaded again from its start";
}

// While the page still loads, a navigation (a redirect, a frame) keeps the loader up and is let
// through; it is not a followed link.
TEST_F(MoreTest, NavigationWhileLoadingKeepsTheLoader) {
    startMore();
    SceneHarness::clearEvents();
    eng::ScriptedWebView* view = scripted(more);
    view->setFetchPages(false);
    EXPECT_TRUE(view->navigate(server.url("/more/second")));
    EXPECT_TRUE(more->loader->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(SceneHarness::events("url").empty());
    EXPECT_TRUE(sceneChanges().empty());
}

// The exit marker in any address, loading or loaded, and the back key leave for the menu once:
// one touch sound, one 0.25 s fade, the native view gone at once.
TEST_F(MoreTest, ExitMarkerAndBackKeyReturnToTheMenuOnce) {
    struct Case {
        const char* what;
        bool loaded;
        enum { Navigate, Finish, Key } how;
    };
    const std::vector<Case> cases = {
        {"marker address while loading", false, Case::Navigate},
        {"marker address on the loaded page", true, Case::Navigate},
        {"a load that ends on the marker address", true, Case::Finish},
        {"back key while loading", false, Case::Key},
        {"back key on the loaded page", true, Case::Key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.reset();  // the old run's clean-up must not follow the new run's set-up
        h = std::make_unique<SceneHarness>("more");
        eng::BuildSettings::set("page.more", server.url("/more/"));
        eng::BuildSettings::set("page.exit_marker", kMarker);
        if (!c.loaded) server.holdAnswers("/more/");
        startMore();
        if (c.loaded) {
            ASSERT_TRUE(waitLoaded());
        }
        SceneMore* page = more;
        SceneHarness::clearEvents();
        const std::string address = "nuvik-more://close/" + std::string(kMarker) + "?from=page";
        switch (c.how) {
            case Case::Navigate:
                EXPECT_FALSE(scripted(page)->navigate(address)) << "the view does not go there";
                break;
            case Case::Finish:
                scripted(page)->raiseFinish(address);
                break;
            case Case::Key:
                h->backKey();
                break;
        }
        EXPECT_EQ(page->pageLoaded, c.loaded) << "a case \"while loading\" leaves before the page came";
        EXPECT_TRUE(page->leaving);
        EXPECT_EQ(page->pageView, nullptr);
        // A second leave (the back key again) is ignored.
        h->backKey();
        h->advance(0.5);
        const auto changes = sceneChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].name, "SceneMenu");
        EXPECT_EQ(changes[0].transition, "fade");
        EXPECT_DOUBLE_EQ(changes[0].duration, 0.25);
        EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);
        EXPECT_TRUE(SceneHarness::events("url").empty());
        EXPECT_NE(SceneHarness::layer<SceneMenu>(), nullptr);
        server.releaseAnswers();
    }
}

// No server: the alert says so, the loader stays, the page is not shown and nothing retries.
TEST_F(MoreTest, FailedLoadShowsTheAlertAndKeepsTheLoader) {
    eng::BuildSettings::set("page.more",
                            "http://127.0.0.1:" + std::to_string(PageServer::closedPort()) + "/more/");
    startMore();
    const auto started = SceneHarness::events("webview");
    EXPECT_EQ(count(started, "op", "load"), 1);
    SceneHarness::clearEvents();
    ASSERT_TRUE(waitFor([] { return !SceneHarness::events("alert").empty(); }));
    const auto alerts = SceneHarness::events("alert");
    ASSERT_EQ(alerts.size(), 1u);
    // In the run's language (Indonesian here; the words come from the built catalogue).
    EXPECT_EQ(alerts[0]["message"], "Tidak Tersambung");
    EXPECT_EQ(alerts[0]["title"], "Tidak bisa tersambung ke server.\nPeriksa sambungan internetmu");
    EXPECT_TRUE(more->loader->isVisible());
    EXPECT_FALSE(more->pageView->isVisible());
    EXPECT_FALSE(more->pageLoaded);
    h->advance(3.0);
    EXPECT_EQ(count(SceneHarness::events("webview"), "op", "load"), 0) << "nothing retries";
    EXPECT_TRUE(sceneChanges().empty()) << "the page stays";
    // A later finished load still shows the page; the back key leaves.
    scripted(more)->raiseFinish(more->pageAddress);
    EXPECT_TRUE(more->pageView->isVisible());
    EXPECT_FALSE(more->loader->isVisible());
    h->backKey();
    ASSERT_EQ(sceneChanges().size(), 1u);
    EXPECT_EQ(sceneChanges()[0].name, "SceneMenu");
}

// After a failed load a touch leaves for the menu: a child on a tablet has no back key, and once
// the alert was gone nothing a finger could do left the turning loader. While the page loads or
// shows, a touch on the scene does nothing.
TEST_F(MoreTest, AfterAFailedLoadATapLeavesForTheMenu) {
    server.holdAnswers("/more/");
    startMore();
    SceneHarness::clearEvents();
    h->tap(512, 384);
    h->advance(0.5);
    EXPECT_TRUE(sceneChanges().empty()) << "a tap while the page loads";
    scripted(more)->raiseFail(more->pageAddress);
    ASSERT_TRUE(more->loader->isVisible());
    h->tap(512, 384);
    ASSERT_EQ(sceneChanges().size(), 1u);
    EXPECT_EQ(sceneChanges()[0].name, "SceneMenu");
    h->tap(512, 384);
    h->advance(1.0);
    EXPECT_EQ(sceneChanges().size(), 1u) << "once";
    server.releaseAnswers();
}

}  // namespace

namespace {

// The menu's side promotion panel: its first button is the more-games tab.
eng::ImageButton* moreGamesTab(eng::Node* menuLayer) {
    eng::Node* panel = menuLayer->childByName("SIDE_ADS");
    if (!panel) return nullptr;
    for (eng::Node* c : panel->children())
        if (auto* g = dynamic_cast<eng::ButtonGroup*>(c))
            if (!g->children().empty()) return dynamic_cast<eng::ImageButton*>(g->children()[0]);
    return nullptr;
}

// The way players come here: the tab of the menu's side panel, and back with the back key.
TEST_F(MoreTest, TheMenusMoreGamesTabOpensThePageAndTheBackKeyReturns) {
    SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
    ASSERT_NE(menu, nullptr);
    h->until(1.5);
    eng::ImageButton* tab = moreGamesTab(menu);
    ASSERT_NE(tab, nullptr) << "the menu carries the side panel with its tab";
    SceneHarness::clearEvents();
    h->tap(centre(tab));
    auto changes = sceneChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "SceneMore");
    EXPECT_EQ(changes[0].transition, "fade");
    EXPECT_DOUBLE_EQ(changes[0].duration, 0.25);
    ASSERT_TRUE(waitFor([] { return runningMore() != nullptr && !eng::Director::isInTransition(); }));
    more = runningMore();
    EXPECT_EQ(more->pageAddress, server.url("/more/"));
    ASSERT_TRUE(waitLoaded());

    SceneHarness::clearEvents();
    h->backKey();
    changes = sceneChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "SceneMenu");
    EXPECT_EQ(changes[0].transition, "fade");
    h->advance(1.0);
    EXPECT_NE(SceneHarness::layer<SceneMenu>(), nullptr);
}

}  // namespace
