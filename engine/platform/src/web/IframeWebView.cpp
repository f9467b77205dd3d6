// The browser's web view: an <iframe> laid over the game's canvas at the view's design rectangle
// (mapped to page pixels by the window backend), removed with the view. The page inside cannot
// be watched while it navigates (it is another site), so a page that wants the game to act (the
// exit link) posts its address to the game's page; only messages of the iframe's own window count.
//
// A frame reports "loaded" for the browser's own error page too (no network, a refused
// connection, a site that refuses to be framed), and the child is then left in a page of the
// browser that takes every tap and key. So the address is asked for first, with a CORS request
// (the page is cross-origin isolated: nothing else can be read of another site's answer): a
// network error, a refused connection, an error status, an answer that forbids framing
// (X-Frame-Options, CSP frame-ancestors, where exposed) or no finished load within the load's
// time limit is a failed load. A page served without CORS headers therefore counts as failed
// too: the maker's page answers CORS, as the catalogue service must for the web build.
#include <emscripten/emscripten.h>

#include <cstring>
#include <map>

#include "DesktopWebView.h"
#include "engine/base/EventStream.h"
#include "engine/platform/SecretMask.h"

namespace eng {
namespace {

// (The bodies of EM_JS pass through the C preprocessor and the formatter: no "===" in them, which
// the formatter would split into "== =".)
EM_JS(void, kbFrameCreate, (int id), {
    var f = document.createElement("iframe");
    f.id = "kb-webview-" + id;
    f.className = "kb-webview";
    // The page is cross-origin isolated for the game's threads; a frame of another site loads
    // without credentials so that it needs no isolation headers of its own.
    f.setAttribute("credentialless", "");
    f.setAttribute("allow", "");
    f.style.position = "absolute";
    f.style.border = "0";
    f.style.display = "none";
    f.addEventListener(
        "load", function() {
            if (!f.kbArmed) return;  // the empty frame before the asked-for address
            clearTimeout(f.kbTimer);
            _kb_webview_event(id, 1, 0);
        });
    f.addEventListener(
        "error", function() {
            clearTimeout(f.kbTimer);
            _kb_webview_event(id, 2, 0);
        });
    if (!Module.kbFrameMessages) {
        Module.kbFrameMessages = true;
        window.addEventListener(
            "message", function(e) {
                var frames = document.getElementsByClassName("kb-webview");
                for (var i = 0; i < frames.length; ++i) {
                    if (frames[i].contentWindow == e.source && typeof e.data == "string") {
                        var n = lengthBytesUTF8(e.data) + 1;
                        var p = _malloc(n);
                        stringToUTF8(e.data, p, n);
                        _kb_webview_event(parseInt(frames[i].id.substring(11), 10), 3, p);
                        _free(p);
                    }
                }
            });
    }
    document.body.appendChild(f);
});

EM_JS(void, kbFrameLoad, (int id, const char* url, double limitMs), {
    var f = document.getElementById("kb-webview-" + id);
    if (!f) return;
    var address = UTF8ToString(url);
    var load = (f.kbLoad || 0) + 1;  // a newer load makes an older one's outcome moot
    f.kbLoad = load;
    f.kbArmed = false;
    clearTimeout(f.kbTimer);
    function failed() {
        if (f.kbLoad != load || !document.getElementById(f.id)) return;
        f.kbLoad = load + 1;
        clearTimeout(f.kbTimer);
        _kb_webview_event(id, 2, 0);
    }
    // The limit runs from the start of the load, the question included.
    f.kbTimer = setTimeout(failed, limitMs);
    function refusesFraming(h) {
        var x = (h.get("X-Frame-Options") || "").toLowerCase();
        if (x.indexOf("deny") >= 0 || x.indexOf("sameorigin") >= 0) return true;
        var csp = (h.get("Content-Security-Policy") || "").toLowerCase();
        var at = csp.indexOf("frame-ancestors");
        if (at < 0) return false;
        var sources = csp.substring(at + 15);
        if (sources.indexOf(";") >= 0) sources = sources.substring(0, sources.indexOf(";"));
        return sources.indexOf("*") < 0 && sources.indexOf(location.origin.toLowerCase()) < 0;
    }
    fetch(address, {mode : "cors", credentials : "omit", cache : "no-store"})
        .then(function(r) {
            if (f.kbLoad != load) return;
            if (!r.ok || refusesFraming(r.headers)) return failed();
            f.kbArmed = true;
            f.src = address;
        }, failed);
});

EM_JS(void, kbFramePlace, (int id, float x, float y, float w, float h, int visible), {
    var f = document.getElementById("kb-webview-" + id);
    var c = Module.canvas;
    if (!f || !c) return;
    var r = c.getBoundingClientRect();
    f.style.left = (window.scrollX + r.left + x) + "px";
    f.style.top = (window.scrollY + r.top + y) + "px";
    f.style.width = w + "px";
    f.style.height = h + "px";
    f.style.display = visible ? "block" : "none";
});

EM_JS(void, kbFrameRemove, (int id), {
    var f = document.getElementById("kb-webview-" + id);
    if (f) f.remove();
});

class IframeWebView;
std::map<int, IframeWebView*>& views() {
    static std::map<int, IframeWebView*> v;
    return v;
}

class IframeWebView : public WebView {
  public:
    IframeWebView() : id_(nextId()) {
        views()[id_] = this;
        kbFrameCreate(id_);
    }
    ~IframeWebView() override {
        views().erase(id_);
        kbFrameRemove(id_);
    }

    void loadUrl(std::string_view url) override {
        const std::string address(url);
        if (!beginLoad(address)) return;
        kbFrameLoad(id_, address.c_str(), loadTimeLimit() * 1000.0);
    }
    void setVisible(bool visible) override {
        visible_ = visible;
        place();
    }
    void setFrame(const WebViewRect& f) override {
        frame_ = f;
        place();
    }

    // Once a frame: the canvas may have moved or changed size with the window.
    void place() {
        const WebViewRect s = WebView::toScreen(frame_);
        if (placedOnce_ && visible_ == placedVisible_ && std::memcmp(&s, &placed_, sizeof s) == 0) return;
        placedOnce_ = true;
        placed_ = s;
        placedVisible_ = visible_;
        kbFramePlace(id_, s.x, s.y, s.width, s.height, visible_ ? 1 : 0);
    }

    void event(int kind, const char* text) {
        if (kind == 1) {
            EventStream::emit("webview", Json{{"op", "finish"}, {"url", SecretMask::url(currentUrl_)}});
            fireDidFinish(currentUrl_);
        } else if (kind == 2) {
            EventStream::emit("webview", Json{{"op", "fail"}, {"url", SecretMask::url(currentUrl_)}});
            fireDidFail(currentUrl_);
        } else if (kind == 3 && text) {
            // A page asking to go somewhere: the game's handler decides, as for a link.
            const std::string address(text);
            bool allow = true;
            if (!fireShouldStart(address, &allow) || !allow) return;
            if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) loadUrl(address);
        }
    }

  private:
    static int nextId() {
        static int next = 1;
        return next++;
    }
    int id_;
    bool placedOnce_ = false;
    bool placedVisible_ = false;
    WebViewRect placed_;
};

}  // namespace

std::unique_ptr<WebView> makeDesktopWebView() {
    return std::make_unique<IframeWebView>();
}

void pumpDesktopWebViews() {
    for (auto& [id, view] : views()) view->place();
}

}  // namespace eng

extern "C" EMSCRIPTEN_KEEPALIVE void kb_webview_event(int id, int kind, const char* text) {
    auto it = eng::views().find(id);
    if (it != eng::views().end()) it->second->event(kind, text);
}
