#pragma once
// A native web view over the game. It loads an address, is shown and hidden, and has a frame in
// design coordinates (x, y: bottom-left corner; the desktop maps them to screen pixels through
// the mapping its window backend installs). Three events, all on the main thread:
//   shouldStartLoading(view, url) -> bool   before every navigation, the first load included;
//                                            false cancels it
//   didFinishLoading(view, url)
//   didFailLoading(view, url)
// A handler may destroy the view (a scene that leaves); the view touches nothing of itself after
// a handler returns in that case.
// create() gives the form of the running platform: the scripted headless view (ScriptedWebView)
// or the desktop one (WebKitGTK when the build has it; otherwise the address is opened in the
// system browser and the load reported as failed).
// A load that has no answer within its time limit (loadTimeLimit(), from its start) is ended and
// reported as failed, as a load that fails at once would be: without a network a request can go
// unanswered for minutes, and a scene waiting for the page would wait as long. Desktop views
// keep it; the scripted view is driven by its script.
// Every operation is recorded: {"ev":"webview","op":"load"|"show"|"hide"|"frame"|"finish"|
// "fail"|"refused",...}.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

struct WebViewRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class WebView {
  public:
    using ShouldStartHandler = std::function<bool(WebView& view, const std::string& url)>;
    using LoadHandler = std::function<void(WebView& view, const std::string& url)>;
    // Design rectangle -> screen rectangle (top-left origin, pixels), installed by the desktop
    // window backend.
    using ScreenMapping = std::function<WebViewRect(const WebViewRect& design)>;

    static std::unique_ptr<WebView> create();

    virtual ~WebView();

    virtual void loadUrl(std::string_view url) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setFrame(const WebViewRect& frame) = 0;
    virtual void setScalesPageToFit(bool fit) { scalesPageToFit_ = fit; }

    static constexpr double kDefaultLoadTimeLimit = 20.0;  // seconds
    // Seconds from a load's start; a load under way keeps its start and gets the new limit.
    virtual void setLoadTimeLimit(double seconds) { loadTimeLimit_ = seconds; }
    double loadTimeLimit() const { return loadTimeLimit_; }

    bool isVisible() const { return visible_; }
    WebViewRect frame() const { return frame_; }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    const std::string& currentUrl() const { return currentUrl_; }

    void setShouldStartLoading(ShouldStartHandler handler) { shouldStart_ = std::move(handler); }
    void setDidFinishLoading(LoadHandler handler) { didFinish_ = std::move(handler); }
    void setDidFailLoading(LoadHandler handler) { didFail_ = std::move(handler); }

    // Desktop: runs pending events of the native views (the window backend calls it once a
    // frame). Does nothing when no native view exists.
    static void pumpEvents();
    static void setScreenMapping(ScreenMapping mapping);
    static WebViewRect toScreen(const WebViewRect& design);

  protected:
    WebView();

    // Raise the events. Each returns false when a handler destroyed the view; the caller must
    // then return at once without touching a member.
    bool fireShouldStart(const std::string& url, bool* allow);
    // The start of a load by a form that cannot watch its own navigations: the "load" event, then
    // should-start. True when the load goes on (the current address is then `url`); false when
    // it was refused or a handler destroyed the view.
    bool beginLoad(const std::string& url);
    bool fireDidFinish(const std::string& url);
    bool fireDidFail(const std::string& url);

    // Lives as long as the view; callbacks from other places hold a weak reference to it.
    std::shared_ptr<bool> alive_;
    bool visible_ = false;
    bool scalesPageToFit_ = false;
    double loadTimeLimit_ = kDefaultLoadTimeLimit;
    WebViewRect frame_;
    std::string currentUrl_;

  private:
    ShouldStartHandler shouldStart_;
    LoadHandler didFinish_;
    LoadHandler didFail_;
};

}  // namespace eng
