/*
 * Tests the web view contract: a handler is asked before a load starts, and a finish or fail event
 * reports how it ended. The fixture runs a loopback HTTP server and collects the events as strings
 * in one list, which the tests compare in order. Page results come back through the main queue, so
 * tests that wait for them must pump it. Most tests use the scripted view, either fetching real
 * pages or with fetching turned off and outcomes raised by hand; the last one uses the desktop
 * form without a display.
 */
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "TestSupport.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedWebView.h"
#include "engine/platform/UrlOpener.h"

namespace {

class WebViewTest : public ::testing::Test {
  protected:
    // The queue, HTTP client and event stream are shared by the whole process, so each test starts
    // by clearing what an earlier one may have left there.
    void SetUp() override {
        eng::Log::setEchoToStderr(false);
        eng::MainQueue::reset();
        eng::HttpClient::reset();
        eng::EventStream::reset();
        eng::EventStream::startRecording();
    }
    void TearDown() override {
        eng::HttpClient::reset();
        eng::MainQueue::reset();
        eng::Platform::reset();
        eng::UrlOpener::reset();
        eng::EventStream::reset();
        eng::Log::setEchoToStderr(true);
    }

    // Hooks the three events to a log of what happened.
    void watch(eng::WebView& v, bool allow = true) {
        // The request is noted before the answer is given, so a refused load still leaves a
        // "start" line. The handlers hold a pointer to the fixture and must not run after it is
        // gone.
        v.setShouldStartLoading([this, allow](eng::WebView&, const std::string& url) {
            seen.push_back("start " + url);
            return allow;
        });
        v.setDidFinishLoading(
            [this](eng::WebView&, const std::string& url) { seen.push_back("finish " + url); });
        v.setDidFailLoading([this](eng::WebView&, const std::string& url) { seen.push_back("fail " + url); });
    }

    LoopbackServer server;
    std::vector<std::string> seen;
};

TEST_F(WebViewTest, HeadlessFormLoadsOverHttpAndReportsOutcome) {
    EXPECT_EQ(eng::ScriptedWebView::newest(), nullptr);
    auto view = eng::WebView::create();
    auto* scripted = dynamic_cast<eng::ScriptedWebView*>(view.get());
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(eng::ScriptedWebView::newest(), scripted);  // how a scene test finds its view
    watch(*view);
    const std::string ok = server.url("/page/more"), missing = server.url("/status/404");
    // Nothing listens on this port, so the connection fails without any HTTP answer, unlike the
    // 404 address, which does get a response.
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/more";
    view->loadUrl(ok);
    // Each load adds two lines, a start and an outcome, so the three loads are awaited as 2, 4 and
    // 6.
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"start " + ok, "finish " + ok}));
    EXPECT_EQ(scripted->lastPage(), "page more");
    EXPECT_EQ(view->currentUrl(), ok);

    // An error page is a page: it finishes. No answer at all is a failed load.
    view->loadUrl(missing);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen[3], "finish " + missing);
    EXPECT_EQ(scripted->lastPage(), "status body");
    view->loadUrl(refused);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 6; }));
    EXPECT_EQ(seen[4], "start " + refused);
    EXPECT_EQ(seen[5], "fail " + refused);
}

TEST_F(WebViewTest, RefusedNavigationIsNeverFetched) {
    eng::ScriptedWebView view;
    watch(view, false);
    view.loadUrl(server.url("/page/a"));
    EXPECT_FALSE(view.navigate(server.url("/page/b")));
    // Runs anything the refused loads might have queued, so that the checks below can't pass
    // merely because work was still waiting.
    eng::MainQueue::drain();
    EXPECT_EQ(view.pendingLoads(), 0);
    // Two "start" lines and no outcome: a refusal is reported neither as finished nor as failed.
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(eng::EventStream::recorded("webview").back()["op"], "refused");
}

TEST_F(WebViewTest, ShowHideFrameAndScriptedEvents) {
    eng::ScriptedWebView view;
    // With fetching off no page is requested, so raiseFinish and raiseFail alone decide the
    // outcome.
    view.setFetchPages(false);
    watch(view);
    view.setFrame({0, 0, 1024, 768});
    view.setScalesPageToFit(true);
    view.setVisible(true);
    EXPECT_TRUE(view.isVisible());
    view.setVisible(false);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.frame().width, 1024);
    view.loadUrl("https://apps.example/more");
    view.raiseFinish("https://apps.example/more");
    view.navigate("kipra:exit");
    view.raiseFail("https://apps.example/x");
    // The failed address has no "start" line, because raising an event by hand doesn't ask the
    // start handler.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"start https://apps.example/more", "finish https://apps.example/more",
                                        "start kipra:exit", "fail https://apps.example/x"}));
    std::vector<std::string> ops;
    for (const auto& e : eng::EventStream::recorded("webview")) ops.push_back(e["op"]);
    // Seven operations in call order. The scale setting leaves no entry, while showing and hiding
    // leave one each.
    EXPECT_EQ(ops, (std::vector<std::string>{"frame", "show", "hide", "load", "finish", "navigate", "fail"}));
}

TEST_F(WebViewTest, HandlerMayDestroyTheView) {
    std::unique_ptr<eng::ScriptedWebView> view = std::make_unique<eng::ScriptedWebView>();
    int calls = 0;
    view->setShouldStartLoading([&](eng::WebView&, const std::string&) {
        ++calls;
        // The view dies while its own loadUrl is still on the stack. Although the handler then
        // answers true, loadUrl must not touch the view's members after the call.
        view.reset();  // a scene leaving from inside the handler
        return true;
    });
    view->loadUrl(server.url("/page/a"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(view, nullptr);

    // Destroyed views must leave the list of live ones, or a lookup would return a dangling
    // pointer.
    EXPECT_TRUE(eng::ScriptedWebView::live().empty());

    // Destroyed while its page is being fetched: the late result is dropped.
    auto second = std::make_unique<eng::ScriptedWebView>();
    bool finished = false;
    second->setDidFinishLoading([&](eng::WebView&, const std::string&) { finished = true; });
    second->loadUrl(server.url("/page/b"));
    second.reset();
    // Wait for the transfer to end first, then drain once more, so that a result queued at the
    // last moment has had its chance to reach the dead view.
    ASSERT_TRUE(pumpUntil([] { return eng::HttpClient::activeTransfers() == 0; }));
    eng::MainQueue::drain();
    EXPECT_FALSE(finished);
}

TEST_F(WebViewTest, DesktopWithoutAPageViewOpensTheBrowserAndReportsFailure) {
    // No display: the desktop form cannot show a page itself.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    eng::Platform::setMode(eng::Platform::Mode::Desktop);
    // This command ignores its arguments and exits with success, so handing over the address works
    // without a real browser.
    eng::UrlOpener::setOpenerCommand("/bin/true");
    auto view = eng::WebView::create();
    EXPECT_EQ(dynamic_cast<eng::ScriptedWebView*>(view.get()), nullptr);
    watch(*view);
    view->loadUrl("https://apps.example/more");
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    // The browser got the address, yet the view reports a failure, since the page is not shown in
    // the view itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"start https://apps.example/more",
                                              "fail https://apps.example/more"}));
    const auto urls = eng::EventStream::recorded("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], "https://apps.example/more");
}

}  // namespace
