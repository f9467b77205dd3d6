// Desktop web view on WebKitGTK: an undecorated GTK window kept over the game window at the
// view's frame. GTK runs on the main thread; the window backend pumps its events once a frame
// (WebView::pumpEvents). Built as a module of its own, loaded the first time a page opens, so
// the game does not load WebKit and GTK at every start; it uses the engine's symbols from the
// program that loads it. Without a display GTK cannot start, and the loader falls back to the
// system browser with a failed load, like a build without WebKitGTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>

#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/platform/SecretMask.h"
#include "engine/platform/WebView.h"

namespace eng {
namespace {

int g_liveViews = 0;
int g_windowsToDestroy = 0;  // windows of views gone, destroyed when GTK is idle again

bool gtkReady() {
    static int state = -1;  // -1 unknown, 0 failed, 1 ready
    if (state < 0) {
        state = gtk_init_check(nullptr, nullptr) ? 1 : 0;
        if (!state) Log::line("WebView: no display for WebKitGTK; pages open in the system browser");
    }
    return state == 1;
}

void record(const char* op, const std::string& url) {
    EventStream::emit("webview", Json{{"op", op}, {"url", SecretMask::url(url)}});
}

class WebKitView : public WebView {
  public:
    WebKitView() {
        ++g_liveViews;
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
        gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebKitView::onDecidePolicy), this);
        g_signal_connect(view_, "load-changed", G_CALLBACK(&WebKitView::onLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(&WebKitView::onLoadFailed), this);
    }

    ~WebKitView() override {
        --g_liveViews;
        disarm();
        g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_hide(window_);
        // The view may be destroyed from inside one of its own signal handlers: the widgets go
        // when GTK is idle again.
        ++g_windowsToDestroy;
        g_idle_add(
            [](gpointer w) -> gboolean {
                gtk_widget_destroy(GTK_WIDGET(w));
                --g_windowsToDestroy;
                // The X server hears of it now, not at some later GTK call that may never come.
                gdk_display_flush(gdk_display_get_default());
                return G_SOURCE_REMOVE;
            },
            window_);
    }

    void loadUrl(std::string_view url) override {
        const std::string address(url);
        record("load", address);
        requested_ = address;
        arm();
        // decide-policy asks should-start-loading for this navigation as for every other.
        webkit_web_view_load_uri(view_, address.c_str());
    }

    void setLoadTimeLimit(double seconds) override {
        WebView::setLoadTimeLimit(seconds);
        if (timer_ == 0) return;
        const double spent = double(g_get_monotonic_time() - loadStart_) / 1e6;
        schedule(seconds - spent);
    }

    void setVisible(bool visible) override {
        visible_ = visible;
        EventStream::emit("webview", Json{{"op", visible ? "show" : "hide"}});
        if (visible) {
            place();
            gtk_widget_show_all(window_);
        } else {
            gtk_widget_hide(window_);
        }
    }

    void setFrame(const WebViewRect& f) override {
        frame_ = f;
        EventStream::emit("webview",
                          Json{{"op", "frame"}, {"x", f.x}, {"y", f.y}, {"w", f.width}, {"h", f.height}});
        place();
    }

    void setScalesPageToFit(bool fit) override {
        scalesPageToFit_ = fit;
        if (fit) {
            const WebViewRect screen = toScreen(frame_);
            // Zoom so that a page laid out for the design width fills the view.
            if (frame_.width > 0 && screen.width > 0)
                webkit_web_view_set_zoom_level(view_, screen.width / frame_.width);
        } else {
            webkit_web_view_set_zoom_level(view_, 1.0);
        }
    }

  private:
    // The time limit of the load that starts now.
    void arm() {
        loadStart_ = g_get_monotonic_time();
        schedule(loadTimeLimit_);
    }

    void schedule(double seconds) {
        disarm();
        const auto ms = static_cast<guint>(std::lround(std::max(0.0, seconds) * 1000));
        timer_ = g_timeout_add(ms, &WebKitView::onTimeLimit, this);
    }

    void disarm() {
        if (timer_ != 0) g_source_remove(timer_);
        timer_ = 0;
    }

    // No answer in time: the load is stopped and counts as failed.
    static gboolean onTimeLimit(gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        self->timer_ = 0;
        self->failed_ = true;
        const std::string url = self->currentUrl_.empty() ? self->requested_ : self->currentUrl_;
        // Stopping raises a cancelled failure and a finish, both ignored: the failure is ours.
        webkit_web_view_stop_loading(self->view_);
        record("fail", url);
        self->fireDidFail(url);
        return G_SOURCE_REMOVE;
    }

    void place() {
        const WebViewRect s = toScreen(frame_);
        if (s.width < 1 || s.height < 1) return;
        gtk_window_move(GTK_WINDOW(window_), static_cast<int>(std::lround(s.x)),
                        static_cast<int>(std::lround(s.y)));
        gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(std::lround(s.width)),
                          static_cast<int>(std::lround(s.height)));
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* self = static_cast<WebKitView*>(data);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const std::string url = webkit_uri_request_get_uri(request);
        g_object_ref(decision);
        bool allow = true;
        const bool alive = self->fireShouldStart(url, &allow);
        if (alive && allow) {
            self->currentUrl_ = url;
            webkit_policy_decision_use(decision);
        } else {
            if (alive) {
                record("refused", url);
                // A refused first navigation starts no load that could end the time limit.
                if (!webkit_web_view_is_loading(self->view_)) self->disarm();
            }
            webkit_policy_decision_ignore(decision);
        }
        g_object_unref(decision);
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->failed_ = false;
            self->arm();
        }
        // Every load ends in a finish, a failed one too (after its failure).
        if (event == WEBKIT_LOAD_FINISHED) self->disarm();
        if (event != WEBKIT_LOAD_FINISHED || self->failed_) return;
        const gchar* uri = webkit_web_view_get_uri(view);
        const std::string url = uri ? uri : "";
        record("finish", url);
        self->fireDidFinish(url);
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<WebKitView*>(data);
        // A navigation we refused ends as a "cancelled" failure: that is not a failed load.
        if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            return TRUE;
        if (error && g_error_matches(error, WEBKIT_POLICY_ERROR,
                                     WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return TRUE;
        self->failed_ = true;
        const std::string url = uri ? uri : "";
        record("fail", url);
        self->fireDidFail(url);
        return TRUE;  // no built-in error page
    }

    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool failed_ = false;
    std::string requested_;
    guint timer_ = 0;  // the running load's time limit; 0 = none
    gint64 loadStart_ = 0;
};

}  // namespace

// The module's entry points, found by name when the first page opens (DesktopWebViewModule.cpp).
extern "C" __attribute__((visibility("default"))) WebView* kb_desktop_web_view_make() {
    if (!gtkReady()) return nullptr;  // the loader falls back to the system browser
    return new WebKitView();
}

extern "C" __attribute__((visibility("default"))) void kb_desktop_web_views_pump() {
    // Also while a gone view's window waits for its destruction: until then it stays on the
    // screen, above the game window, and takes its taps.
    if (g_liveViews == 0 && g_windowsToDestroy == 0) return;
    // Bounded, so a page that keeps GTK busy cannot stall the game's frame.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

}  // namespace eng
