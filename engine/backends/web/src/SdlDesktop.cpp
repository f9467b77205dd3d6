// The web build's form of the launcher's window backend: the browser's (WebBackend) in place of
// the desktop's own frame loop, and the window's start in pieces, each in a browser task of its
// own, so that the page answers and paints between them.
#include "engine/sdl/SdlDesktop.h"

#include <emscripten/emscripten.h>

#include <functional>

#include "engine/headless/Launcher.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/web/WebBackend.h"

namespace eng {
namespace {

// The piece is deleted once it returns; the last one hands the loop to the browser and never
// returns, and what it holds (the run: backend and application) stays for the page's life.
void runPiece(void* p) {
    auto* piece = static_cast<std::function<void()>*>(p);
    (*piece)();
    delete piece;
}

}  // namespace

void SdlDesktop::install() {
    Launcher::setDesktopFactory(&WebBackend::create);
    Launcher::setScreenshotRenderer(&SoftwareFrame::screenshot);
    Launcher::setStepRunner([](std::function<void()> piece) {
        emscripten_async_call(&runPiece, new std::function<void()>(std::move(piece)), 0);
    });
}

}  // namespace eng
