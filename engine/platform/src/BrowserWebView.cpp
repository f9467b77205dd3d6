#include "BrowserWebView.h"

#include <string>

#include "engine/base/EventStream.h"
#include "engine/base/MainQueue.h"
#include "engine/platform/SecretMask.h"
#include "engine/platform/UrlOpener.h"

namespace eng {

void BrowserWebView::loadUrl(std::string_view url) {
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

}  // namespace eng
