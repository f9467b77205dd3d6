#include "engine/web/WebBackend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/EventStream.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/platform/SettingsStore.h"

extern "C" void kb_keep_sdl_helpers();

namespace eng {
namespace {

// The page keeps the event stream (scenes, settings, downloads, sounds) and counts frames, for
// its own tests and for anyone looking at the console.
EM_JS(void, kbPageEvent, (const char* line), {
    if (Module.kbEvent) Module.kbEvent(UTF8ToString(line));
});

EM_JS(void, kbPageFrame, (double costMs), {
    if (Module.kbFrame) Module.kbFrame(costMs);
});

EM_JS(void, kbPagePresent, (), {
    if (Module.kbPresent) Module.kbPresent();
});

void eventOnMain(char* line) {
    kbPageEvent(line);
    std::free(line);
}

void forwardEvent(const std::string& line) {
    if (emscripten_is_main_runtime_thread()) {
        kbPageEvent(line.c_str());
    } else {
        emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, eventOnMain, strdup(line.c_str()));
    }
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebBackend*>(self)->setHidden(e->hidden);
    return EM_TRUE;
}

}  // namespace

EM_JS(void, kbPageEnded, (), {
    Module.kbGameOver = true;  // from now on the browser's back leaves the page
    if (Module.kbEnded) Module.kbEnded();
});

// The browser's back (Android's back button, a tablet's back gesture; an iPad has no Escape) is
// the game's back key while the game runs: an entry of the game's own stays on top of the page's
// history, and going back to below it presses back and puts it there again. A browser may pass
// over entries made without the player's gesture, so each touch or key re-arms it as well.
EM_JS(void, kbHistoryBack, (), {
    if (Module.kbHistory) return;
    Module.kbHistory = true;
    function arm() {
        if (Module.kbGameOver || (history.state && history.state.kipraBendera)) return;
        history.pushState({kipraBendera : true}, "");
    }
    arm();
    window.addEventListener(
        "popstate", function() {
            if (Module.kbGameOver) return;
            _kb_history_back();
            arm();
        });
    window.addEventListener("pointerdown", arm, true);
    window.addEventListener("keydown", arm, true);
});

EM_JS(void, kbFirstFrame, (), {
    if (Module.kbFirstFrame) Module.kbFirstFrame();
});

std::unique_ptr<Backend> WebBackend::create(const LaunchOptions& o) {
    kb_keep_sdl_helpers();
    // The canvas's renderer and the mixer each take the page's thread for a while: they come in
    // prepareStep(), in tasks of their own.
    std::unique_ptr<SdlBackend> inner = SdlBackend::openWindow(o);
    if (!inner) return nullptr;
    // The browser compiles the program's functions at their first call, on the calling thread.
    // The settings store's database code is the largest part the start runs once: a worker runs
    // it first, on a database in memory, while this thread makes the renderer and the mixer.
    std::thread(&SettingsStore::warmUp).detach();
    // SDL centres the window on a display it imagines; in a page the window is the canvas, and
    // what lies over it (the web view's iframe) is placed from the canvas's own corner.
    SDL_SetWindowPosition(inner->window(), 0, 0);
    EventStream::addSink(&forwardEvent);
    return std::unique_ptr<Backend>(new WebBackend(std::move(inner)));
}

int WebBackend::run() {
    emscripten_set_visibilitychange_callback(this, false, &visibilityChanged);
    kbHistoryBack();
    // 0: one call per display frame (the browser's animation frames); tick keeps the frame
    // interval on faster screens. Simulating the endless loop leaves main() here for good.
    emscripten_set_main_loop_arg(&WebBackend::tick, this, 0, 1);
    return 0;
}

void WebBackend::tick(void* self) {
    auto* b = static_cast<WebBackend*>(self);
    const double now = emscripten_get_now();
    const bool first = b->lastMs_ == 0;
    const double dt = first ? 0.0 : (now - b->lastMs_) / 1000.0;
    // A 120 Hz screen calls twice per frame interval: every other call waits.
    if (!first && dt < Director::frameInterval() * 0.75) return;
    b->lastMs_ = now;
    if (!b->inner_->step(dt)) {
        emscripten_cancel_main_loop();
        kbPageEnded();
        return;
    }
    kbPageFrame(emscripten_get_now() - now);
    if (first) kbFirstFrame();
}

void WebBackend::present(const DrawList& list) {
    // A frame the window keeps (its list is the one on the canvas) draws and presents nothing.
    const long kept = inner_->framesKept();
    inner_->present(list);
    if (inner_->framesKept() == kept) kbPagePresent();
}

void WebBackend::setHidden(bool hidden) {
    SDL_Event notice{};
    notice.type = hidden ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&notice);
    // A hidden tab gets no more animation frames: the notice is handled now, not when it returns.
    if (hidden) inner_->step(0.0);
    // The time away is no frame time.
    lastMs_ = 0;
}

}  // namespace eng

// The browser's back, from the page (kbHistoryBack): the back key pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void kb_history_back() {
    eng::EventDispatcher::queueKey(eng::kKeyBack, true);
    eng::EventDispatcher::queueKey(eng::kKeyBack, false);
}
