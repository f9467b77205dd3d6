// The browser's opener: the address opens in a new tab. The page has no program to start.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstring>

#include "SystemOpener.h"

namespace eng {
namespace {

// "noopener": the opened page cannot reach back into the game's page. A popup blocker may still
// refuse the tab; the browser then says so itself.
EM_JS(void, kbOpenTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

void openOnMain(char* url) {
    kbOpenTab(url);
    std::free(url);
}

}  // namespace

bool openWithSystem(const std::string&, const std::string& address) {
    // Only the page's own thread has a window to open a tab from.
    if (emscripten_is_main_runtime_thread()) {
        kbOpenTab(address.c_str());
    } else {
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, openOnMain, strdup(address.c_str()));
    }
    return true;
}

}  // namespace eng
