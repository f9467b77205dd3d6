#pragma once
// The desktop form of the web view. Exactly one of DesktopWebViewWebKit.cpp (WebKitGTK) and
// DesktopWebViewFallback.cpp (system browser) is built; the build picks it.
#include <memory>

#include "engine/platform/WebView.h"

namespace eng {

std::unique_ptr<WebView> makeDesktopWebView();
void pumpDesktopWebViews();

}  // namespace eng
