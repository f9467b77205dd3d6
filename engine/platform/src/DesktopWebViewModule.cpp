// Desktop web view through the WebKitGTK module: the module (and with it WebKit, GTK and the
// libraries under them, over two hundred) is loaded the first time a page opens, not at every
// start of the game. Where the module cannot be loaded, pages open in the system browser, and
// the log says once why (the module is not installed, or a library it needs is missing).
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BrowserWebView.h"
#include "DesktopWebView.h"
#include "ModuleLoader.h"
#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace eng {
namespace {

using MakeFn = WebView* (*)();
using PumpFn = void (*)();

struct Module {
    bool tried = false;
    MakeFn make = nullptr;
    PumpFn pump = nullptr;
};

Module& module() {
    static Module m;
    return m;
}

void load() {
    Module& m = module();
    if (m.tried) return;
    m.tried = true;
    const std::string name = KB_WEBVIEW_MODULE_NAME;
    const std::string here = Files::executableDirectory();
    // Beside the program (the build folder), then in its installed library folder. Test programs
    // run from folders of their own and name the build folder in KB_WEBVIEW_MODULE_DIR; no build
    // path is compiled in, so an installed copy never looks into a build tree.
    std::vector<std::string> places = {here + name, here + "../lib/kipra-bendera/" + name};
    if (const char* dir = std::getenv("KB_WEBVIEW_MODULE_DIR"); dir && *dir)
        places.push_back(std::string(dir) + "/" + name);
    ModuleLoad load = loadModule(places);
    std::string why = load.why;
    if (void* h = load.handle) {
        m.make = reinterpret_cast<MakeFn>(::dlsym(h, "kb_desktop_web_view_make"));
        m.pump = reinterpret_cast<PumpFn>(::dlsym(h, "kb_desktop_web_views_pump"));
        if (m.make && m.pump) return;
        why = "the module has no web view in it";
        m.make = nullptr;
        m.pump = nullptr;
        ::dlclose(h);
    }
    Log::print("WebView: cannot load the desktop web view (%s); pages open in the system browser",
               why.c_str());
}

}  // namespace

std::unique_ptr<WebView> makeDesktopWebView() {
    load();
    if (module().make)
        if (WebView* v = module().make()) return std::unique_ptr<WebView>(v);
    return std::make_unique<BrowserWebView>();
}

void pumpDesktopWebViews() {
    if (module().pump) module().pump();
}

}  // namespace eng
