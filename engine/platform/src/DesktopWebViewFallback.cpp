// Desktop web view for builds without WebKitGTK: the page opens in the system browser and the
// view reports a failed load, so a scene that waits for the page knows it will not come.
#include "DesktopWebView.h"
#include "engine/base/EventStream.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/SecretMask.h"
#include "engine/platform/UrlOpener.h"

namespace eng {
namespace {

class BrowserWebView : public WebView {
  public:
    void loadUrl(std::string_view url) override {
        const std::string address(url);
        if (!beginLoad(address)) return;
        UrlOpener::open(address);
        std::weak_ptr<bool> alive = alive_;
        // Reported a frame later, as a real load would be, not from inside loadUrl.
        MainQueue::post([this, alive, address] {
            if (alive.expired()) return;
            EventStream::emit("webview", Json{{"op", "fail"}, {"url", SecretMask::url(address)}});
            fireDidFail(address);
        });
    }
    void setVisible(bool visible) override { visible_ = visible; }
    void setFrame(const WebViewRect& f) override { frame_ = f; }
};

}  // namespace

std::unique_ptr<WebView> makeDesktopWebView() {
    return std::make_unique<BrowserWebView>();
}
void pumpDesktopWebViews() {}

}  // namespace eng
