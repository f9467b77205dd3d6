/*
 * Holds the part of a web view that does not depend on the target: choosing the implementation,
 * running the handlers and mapping design rectangles to the screen. An implementation's load goes
 * through beginLoad(), which asks the should-start handler and records the address. The fire
 * methods return false when a handler destroyed the view, and the caller must then touch no
 * member.
 */
#include "engine/platform/WebView.h"

#include "DesktopWebView.h"
#include "engine/base/EventStream.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ScriptedWebView.h"
#include "engine/platform/SecretMask.h"

namespace eng {
namespace {
WebView::ScreenMapping& mapping() {
    static WebView::ScreenMapping m;
    return m;
}
}  // namespace

std::unique_ptr<WebView> WebView::create() {
    if (Platform::isDesktop()) return makeDesktopWebView();
    return std::make_unique<ScriptedWebView>();
}

WebView::WebView() : alive_(std::make_shared<bool>(true)) {}
WebView::~WebView() {
    *alive_ = false;
}

bool WebView::beginLoad(const std::string& url) {
    EventStream::emit("webview", Json{{"op", "load"}, {"url", SecretMask::url(url)}});
    bool allow = true;
    // The order matters: if the handler destroyed the view, returning here keeps currentUrl_ from
    // being written in freed memory.
    if (!fireShouldStart(url, &allow) || !allow) return false;
    currentUrl_ = url;
    return true;
}

bool WebView::fireShouldStart(const std::string& url, bool* allow) {
    // This local weak reference outlives the view; it expires when the destructor releases alive_,
    // so the last line needs no member.
    std::weak_ptr<bool> alive = alive_;
    *allow = true;
    if (shouldStart_) {
        // Copy: the handler may replace itself or destroy the view.
        ShouldStartHandler handler = shouldStart_;
        *allow = handler(*this, url);
    }
    return !alive.expired();
}

bool WebView::fireDidFinish(const std::string& url) {
    std::weak_ptr<bool> alive = alive_;
    if (didFinish_) {
        LoadHandler handler = didFinish_;
        handler(*this, url);
    }
    return !alive.expired();
}

bool WebView::fireDidFail(const std::string& url) {
    std::weak_ptr<bool> alive = alive_;
    if (didFail_) {
        LoadHandler handler = didFail_;
        handler(*this, url);
    }
    return !alive.expired();
}

void WebView::pumpEvents() {
    pumpDesktopWebViews();
}

void WebView::setScreenMapping(ScreenMapping m) {
    mapping() = std::move(m);
}

WebViewRect WebView::toScreen(const WebViewRect& design) {
    // Without a mapping, design units are returned unchanged.
    if (mapping()) return mapping()(design);
    return design;
}

}  // namespace eng
