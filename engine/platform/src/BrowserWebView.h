#pragma once
// The desktop web view where no native one can run (a build without WebKitGTK, its module
// missing, no display for GTK): the page opens in the system browser and the view reports a
// failed load a frame later, so a scene that waits for the page knows it will not come.
#include <string_view>

#include "engine/platform/WebView.h"

namespace eng {

class BrowserWebView : public WebView {
  public:
    void loadUrl(std::string_view url) override;
    void setVisible(bool visible) override { visible_ = visible; }
    void setFrame(const WebViewRect& f) override { frame_ = f; }
};

}  // namespace eng
