/*
 * Acts out a web view's navigation without drawing anything, and reports each step as a "webview"
 * event. loadUrl and navigate both go through startNavigation, which asks fireShouldStart first
 * and then, if fetchPages_ is set, requests the page over HTTP. The answer ends in raiseFinish or
 * raiseFail, which record the event before they notify the listener. Views also enter themselves
 * in a shared list, in order of construction.
 */
#include "engine/platform/ScriptedWebView.h"

#include <algorithm>

#include "engine/base/EventStream.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SecretMask.h"

namespace eng {
namespace {
void record(const char* op, const std::string& url) {
    EventStream::emit("webview", Json{{"op", op}, {"url", SecretMask::url(url)}});
}
}  // namespace

namespace {
// Holds plain pointers and owns none of them: the constructor adds a view and the destructor takes
// it out, so an entry lasts exactly as long as its view.
std::vector<ScriptedWebView*>& registry() {
    static std::vector<ScriptedWebView*> views;
    return views;
}
}  // namespace

ScriptedWebView::ScriptedWebView() {
    registry().push_back(this);
}

ScriptedWebView::~ScriptedWebView() {
    auto& views = registry();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

std::vector<ScriptedWebView*> ScriptedWebView::live() {
    return registry();
}

ScriptedWebView* ScriptedWebView::newest() {
    return registry().empty() ? nullptr : registry().back();
}

void ScriptedWebView::loadUrl(std::string_view url) {
    const std::string address(url);
    record("load", address);
    startNavigation(address);
}

bool ScriptedWebView::navigate(std::string_view url) {
    const std::string address(url);
    record("navigate", address);
    return startNavigation(address);
}

bool ScriptedWebView::startNavigation(const std::string& url) {
    bool allow = true;
    // Both ways of stopping here leave currentUrl_ at the previous address, but only allow ==
    // false records "refused".
    if (!fireShouldStart(url, &allow)) return false;
    if (!allow) {
        record("refused", url);
        return false;
    }
    currentUrl_ = url;
    if (fetchPages_) fetch(url);
    return true;
}

void ScriptedWebView::fetch(const std::string& url) {
    ++pending_;
    std::weak_ptr<bool> alive = alive_;
    HttpClient::get(url, [this, alive, url](const HttpResponse& response) {
        // The answer may come after the view is destroyed, when this dangles, so the check must
        // precede any use of a member.
        if (alive.expired()) return;
        --pending_;
        // As in a browser, any answer of the server (an error page too) is a finished load; only
        // no answer at all (no network, refused, time-out) is a failed one.
        if (response.status > 0) {
            lastPage_ = response.body;
            raiseFinish(url);
        } else {
            raiseFail(url);
        }
    });
}

void ScriptedWebView::raiseFinish(std::string_view url) {
    const std::string address(url);
    record("finish", address);
    fireDidFinish(address);
}

void ScriptedWebView::raiseFail(std::string_view url) {
    const std::string address(url);
    record("fail", address);
    fireDidFail(address);
}

void ScriptedWebView::setVisible(bool visible) {
    visible_ = visible;
    EventStream::emit("webview", Json{{"op", visible ? "show" : "hide"}});
}

void ScriptedWebView::setFrame(const WebViewRect& f) {
    frame_ = f;
    EventStream::emit("webview",
                      Json{{"op", "frame"}, {"x", f.x}, {"y", f.y}, {"w", f.width}, {"h", f.height}});
}

}  // namespace eng
