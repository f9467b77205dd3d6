#pragma once
// The headless web view. loadUrl() asks should-start-loading and, when allowed, fetches the page
// with HttpClient (a test serves it from a loopback server); the finish event (any HTTP answer,
// an error page included) or the fail event (no answer) follows on the main thread. A test can also drive it
// directly: navigate() is what a tap on a link does, and raiseFinish()/raiseFail() raise the load events
// without any network.
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/WebView.h"

namespace eng {

class ScriptedWebView : public WebView {
  public:
    ScriptedWebView();
    ~ScriptedWebView() override;

    void loadUrl(std::string_view url) override;
    void setVisible(bool visible) override;
    void setFrame(const WebViewRect& frame) override;

    // A navigation started by the page (a link): should-start, then a fetch when allowed.
    // Returns what should-start answered (false also when the view was destroyed meanwhile).
    bool navigate(std::string_view url);
    void raiseFinish(std::string_view url);
    void raiseFail(std::string_view url);

    // Off: loads only ask should-start and record; the test raises the outcome itself.
    void setFetchPages(bool fetch) { fetchPages_ = fetch; }
    // Body of the last page fetched successfully.
    const std::string& lastPage() const { return lastPage_; }
    // Fetches started and not yet finished.
    int pendingLoads() const { return pending_; }

    // Views alive now, oldest first: a scene test reaches the view its scene created.
    static std::vector<ScriptedWebView*> live();
    static ScriptedWebView* newest();  // nullptr when none

  private:
    bool startNavigation(const std::string& url);
    void fetch(const std::string& url);

    bool fetchPages_ = true;
    std::string lastPage_;
    int pending_ = 0;
};

}  // namespace eng
