// The more-apps page with the desktop web view (WebKitGTK) under a virtual X server, against
// pages served on 127.0.0.1: the page loads (the finish event arrives), a link the page follows
// raises the navigation event and goes to the system opener, a link with the exit marker returns
// to the menu, a refused connection raises the failure event and the alert, and so does a server
// that never answers once the load's time limit has passed.
// The scene runs on the headless engine backend; only the platform services are the desktop
// ones, pumped once a frame as the desktop window backend does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PageServer.h"
#include "ParentsSupport.h"
#include "RunningMore.h"
#include "SceneHarness.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedWebView.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WebView.h"
#include "menus/SceneMenu.h"
#include "menus/SceneMore.h"

// After the rest: Xlib defines short macro names.
#include <X11/Xlib.h>

namespace {

const char* kMarker = "kipra:exit";

// The page follows a link by itself a moment after it has loaded, as a player's tap would.
std::string pageFollowing(const std::string& href) {
    return "<html><body><a id='go' href='" + href +
           "'>go</a><script>window.addEventListener('load', function () {"
           " setTimeout(function () { document.getElementById('go').click(); }, 700); });"
           "</script></body></html>";
}

std::vector<std::string> webviewOps() {
    std::vector<std::string> out;
    for (const eng::Json& e : SceneHarness::events("webview")) out.push_back(e.value("op", ""));
    return out;
}

int countOf(const std::vector<std::string>& v, const std::string& what) {
    int n = 0;
    for (const std::string& s : v) n += s == what;
    return n;
}

// Top-level windows the X server shows (mapped and viewable). The scene runs on the headless
// backend, so every one of them is the web view's.
int viewableWindows() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -1;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    int viewable = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) ++viewable;
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return viewable;
}

class MoreDesktopTest : public testing::Test {
  protected:
    void SetUp() override {
        h = std::make_unique<SceneHarness>("more_desktop");
        eng::Platform::setMode(eng::Platform::Mode::Desktop);
        // The followed link must not start a real browser here.
        eng::UrlOpener::setOpenerCommand("true");
        eng::BuildSettings::set("page.exit_marker", kMarker);
    }
    void TearDown() override {
        h.reset();
        eng::WebView::pumpEvents();
        eng::Platform::reset();
        eng::UrlOpener::reset();
    }
    SceneMore* startMore(const std::string& address) {
        eng::BuildSettings::set("page.more", address);
        eng::EventStream::clearRecorded();
        eng::Director::runFirstScene(SceneMore::scene());
        return runningMore();
    }
    // Frames of the game with the native views pumped between them, in real time, until done()
    // or 30 s.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            eng::WebView::pumpEvents();
            h->frames(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        return false;
    }

    // A failed load: no finish, one alert, the loader over the hidden view; the back key still
    // leaves.
    void expectFailedPageAndLeave(SceneMore* more) {
        EXPECT_EQ(countOf(webviewOps(), "finish"), 0);
        const auto alerts = SceneHarness::events("alert");
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]["message"], "Tidak Tersambung");  // the Indonesian game's words
        EXPECT_TRUE(more->loader->isVisible());
        EXPECT_FALSE(more->pageView->isVisible());
        h->backKey();
        ASSERT_TRUE(pumpUntil([] { return SceneHarness::layer<SceneMenu>() != nullptr; }));
    }

    PageServer server;
    std::unique_ptr<SceneHarness> h;
};

TEST_F(MoreDesktopTest, RunsOnTheDesktopWebView) {
    SceneMore* more = startMore(server.url("/blank"));
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->pageView, nullptr);
    ASSERT_EQ(dynamic_cast<eng::ScriptedWebView*>(more->pageView.get()), nullptr)
        << "the desktop form is the native view";
}

// The page's window goes from the screen with the scene: left over, it would sit above the game
// window and take every tap meant for the game.
TEST_F(MoreDesktopTest, ThePagesWindowLeavesTheScreenWithTheScene) {
    server.route("/more/", {"<html><body>apps</body></html>"});
    SceneMore* more = startMore(server.url("/more/"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return more->pageLoaded; })) << "the finish event did not arrive";
    ASSERT_TRUE(pumpUntil([] { return viewableWindows() == 1; })) << "the page is not on the screen";
    h->backKey();
    ASSERT_TRUE(pumpUntil([] { return SceneHarness::layer<SceneMenu>() != nullptr; }));
    EXPECT_TRUE(pumpUntil([] { return viewableWindows() == 0; }))
        << viewableWindows() << " window(s) still shown after the page was left";
}

// Load, follow a link, and leave through a link with the exit marker on the reloaded page.
TEST_F(MoreDesktopTest, LoadsFollowsALinkAndLeavesThroughTheExitMarker) {
    server.route("/more/", {pageFollowing("/app/flags?id=com.example.flags"), pageFollowing(kMarker)});
    server.route("/app/flags", {"<html><body>store page</body></html>"});
    SceneMore* first = startMore(server.url("/more/"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return first->pageLoaded; })) << "the finish event did not arrive";
    EXPECT_TRUE(first->pageView->isVisible());
    EXPECT_FALSE(first->loader->isVisible());
    EXPECT_GE(countOf(webviewOps(), "finish"), 1);

    // The page clicks its link: the navigation event opens it in the system, and a new page
    // scene loads the catalogue again.
    ASSERT_TRUE(pumpUntil([] { return !SceneHarness::events("url").empty(); }))
        << "the followed link raised no navigation event";
    const auto urls = SceneHarness::events("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], server.url("/app/flags?id=com.example.flags"));
    const auto changes = sceneChanges();
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[1].name, "SceneMore");
    EXPECT_EQ(changes[1].transition, "none");

    // The reloaded catalogue follows a link with the exit marker: back to the menu, once.
    SceneHarness::clearEvents();
    ASSERT_TRUE(pumpUntil([] { return SceneHarness::layer<SceneMenu>() != nullptr; }))
        << "the exit marker did not lead back to the menu";
    const auto back = sceneChanges();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, "SceneMenu");
    EXPECT_EQ(back[0].transition, "fade");
    EXPECT_DOUBLE_EQ(back[0].duration, 0.25);
    EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);
    EXPECT_EQ(server.count("/more/"), 2);
    EXPECT_TRUE(SceneHarness::events("url").empty()) << "the exit marker is not opened anywhere";
}

TEST_F(MoreDesktopTest, RefusedConnectionRaisesTheFailureAndTheAlert) {
    SceneMore* more = startMore("http://127.0.0.1:" + std::to_string(PageServer::closedPort()) + "/more/");
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(pumpUntil([] { return !SceneHarness::events("alert").empty(); }))
        << "no failure event for a refused connection";
    EXPECT_GE(countOf(webviewOps(), "fail"), 1);
    expectFailedPageAndLeave(more);
}

// With no network a page may get no answer at all: the load's time limit ends it as a failure,
// so the player sees the alert instead of a loader turning for ever.
TEST_F(MoreDesktopTest, NoAnswerWithinTheTimeLimitRaisesTheFailureAndTheAlert) {
    server.route("/more/", {"<html><body>late</body></html>"});
    server.holdAnswers("/more/");
    SceneMore* more = startMore(server.url("/more/"));
    ASSERT_NE(more, nullptr);
    EXPECT_DOUBLE_EQ(more->pageView->loadTimeLimit(), eng::WebView::kDefaultLoadTimeLimit);
    // The limit is shortened once the request is out (the view's processes may take a while to
    // start on a busy machine); it still counts from the load's start.
    ASSERT_TRUE(pumpUntil([&] { return server.count("/more/") == 1; })) << "the request never went out";
    EXPECT_TRUE(SceneHarness::events("alert").empty());
    more->pageView->setLoadTimeLimit(1.0);
    ASSERT_TRUE(pumpUntil([] { return !SceneHarness::events("alert").empty(); }))
        << "no failure for a page that never answered";
    EXPECT_EQ(server.count("/more/"), 1) << "one request, never answered";
    EXPECT_EQ(countOf(webviewOps(), "fail"), 1);
    server.releaseAnswers();
    expectFailedPageAndLeave(more);
}

// A limit set while a load runs counts from that load's start, not from when it was set: a load
// that has already run longer than the new limit fails at once. Its answer is let through a
// moment later; a limit counted from its setting would still be running then and the page load.
TEST_F(MoreDesktopTest, ALimitSetDuringALoadCountsFromTheLoadsStart) {
    server.route("/more/", {"<html><body>late</body></html>"});
    server.holdAnswers("/more/");
    SceneMore* more = startMore(server.url("/more/"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.count("/more/") == 1; })) << "the request never went out";
    // The load has been running for more than a second when the limit of half a second is set.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    pumpUntil([&] { return std::chrono::steady_clock::now() > later; });
    EXPECT_EQ(countOf(webviewOps(), "fail"), 0);
    more->pageView->setLoadTimeLimit(0.5);
    const auto moment = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    pumpUntil([&] { return countOf(webviewOps(), "fail") > 0 || std::chrono::steady_clock::now() > moment; });
    server.releaseAnswers();
    ASSERT_TRUE(pumpUntil([&] { return more->pageLoaded || countOf(webviewOps(), "fail") > 0; }));
    EXPECT_EQ(countOf(webviewOps(), "fail"), 1);
    EXPECT_FALSE(more->pageLoaded) << "the limit ran from its setting";
    expectFailedPageAndLeave(more);
}

// A page that has loaded is not a failure when a time limit passes afterwards.
TEST_F(MoreDesktopTest, ALoadedPageOutlivesTheTimeLimit) {
    server.route("/more/", {"<html><body>catalogue</body></html>"});
    SceneMore* more = startMore(server.url("/more/"));
    ASSERT_NE(more, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return more->pageLoaded; })) << "the finish event did not arrive";
    more->pageView->setLoadTimeLimit(0.2);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    pumpUntil([&] { return std::chrono::steady_clock::now() > end; });
    EXPECT_EQ(countOf(webviewOps(), "fail"), 0);
    EXPECT_TRUE(SceneHarness::events("alert").empty());
    EXPECT_TRUE(more->pageView->isVisible());
}

}  // namespace
