// Manual check of the desktop web view (needs a display, e.g. under xvfb-run): loads a page from
// the loopback server, refuses a navigation, and fails a load on a closed port. Exit code 0 when
// every event came as expected. Not part of CTest: WebKitGTK needs a display and a web process.
#include <chrono>
#include <cstdio>
#include <thread>

#include "LoopbackServer.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedWebView.h"

namespace {
bool pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        eng::MainQueue::drain();
        eng::WebView::pumpEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
}  // namespace

int main() {
    eng::Platform::setMode(eng::Platform::Mode::Desktop);
    LoopbackServer server;
    auto view = eng::WebView::create();
    if (dynamic_cast<eng::ScriptedWebView*>(view.get())) return 2;
    std::vector<std::string> seen;
    bool refuseB = true;
    view->setShouldStartLoading([&](eng::WebView&, const std::string& url) {
        seen.push_back("start " + url);
        return !(refuseB && url.find("/page/b") != std::string::npos);
    });
    view->setDidFinishLoading(
        [&](eng::WebView&, const std::string& url) { seen.push_back("finish " + url); });
    view->setDidFailLoading([&](eng::WebView&, const std::string& url) { seen.push_back("fail " + url); });
    view->setFrame({0, 0, 640, 480});
    view->setVisible(true);

    int failures = 0;
    auto expect = [&](bool ok, const char* what) {
        std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
        if (!ok) ++failures;
    };
    const std::string a = server.url("/page/a");
    view->loadUrl(a);
    expect(pump([&] { return !seen.empty() && seen.back().rfind("finish", 0) == 0; }), "page a finishes");
    expect(!seen.empty() && seen.front() == "start " + a, "should-start asked for the first load");

    seen.clear();
    view->loadUrl(server.url("/page/b"));
    pump([&] { return !seen.empty(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    eng::WebView::pumpEvents();
    bool requestedB = false;
    for (const auto& r : server.requests()) requestedB = requestedB || r == "/page/b";
    expect(!requestedB, "a refused navigation is not requested");

    seen.clear();
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort()) + "/x";
    view->loadUrl(closed);
    expect(pump([&] { return !seen.empty() && seen.back().rfind("fail", 0) == 0; }), "closed port fails");
    for (const auto& s : seen) std::printf("  %s\n", s.c_str());
    view.reset();
    eng::WebView::pumpEvents();
    return failures == 0 ? 0 : 1;
}
