// Desktop web view for builds without WebKitGTK: every page opens in the system browser.
#include "BrowserWebView.h"
#include "DesktopWebView.h"

namespace eng {

std::unique_ptr<WebView> makeDesktopWebView() {
    return std::make_unique<BrowserWebView>();
}
void pumpDesktopWebViews() {}

}  // namespace eng
