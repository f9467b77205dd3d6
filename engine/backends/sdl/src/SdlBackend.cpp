#include "engine/sdl/SdlBackend.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/base/ExitPaths.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/core/AlertOverlay.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/PictureDecoder.h"
#include "engine/core/View.h"
#include "engine/platform/AlertBox.h"
#include "engine/sdl/DisplayLoss.h"
#include "engine/platform/WebView.h"
#include "engine/sdl/CpuRasteriser.h"
#include "engine/sdl/FirstPresentMark.h"
#include "engine/sdl/PixelMapping.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/WindowManagerProbe.h"

#include <SDL_image.h>

namespace eng {
namespace {

// A stall (a debugger, a dragged window) must not turn into one giant step of every action.
constexpr double kMaxStep = 0.25;

// The GL renderer of this window rasterises on the CPU (see isCpuRasteriser).
bool rasterisesOnCpu(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    return isCpuRasteriser(reinterpret_cast<const char*>(name));
}

// Without a device node for a graphics card no GL driver can draw on one: finding that before
// a GL context is made spares loading the CPU rasteriser at all.
bool noGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    return !std::filesystem::is_directory("/dev/dri", ec) || std::filesystem::is_empty("/dev/dri", ec);
#else
    return false;
#endif
}

// Without a GL renderer the window's pixels go straight to the display, not through another
// GL texture.
SDL_Renderer* createSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

std::unique_ptr<Backend> SdlBackend::create(const LaunchOptions& o) {
    std::unique_ptr<SdlBackend> b = openWindow(o);
    if (!b) return nullptr;
    for (;;) {
        switch (b->prepareStep()) {
            case Prepared::More:
                continue;
            case Prepared::Failed:
                return nullptr;
            case Prepared::Done:
                return b;
        }
    }
}

std::unique_ptr<SdlBackend> SdlBackend::openWindow(const LaunchOptions& o) {
#if defined(__GLIBC__)
    // Pictures, labels and decoded sounds are large blocks that come and go with the scenes. Each
    // is kept in a mapping of its own, given back to the system when freed: glibc would raise
    // its threshold after the first such block freed and put the later ones in the heap, whose
    // holes a long session cannot give back (its resident size kept growing).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(
            stderr,
            "kipra-bendera: no display available (%s); run it with --headless to play without a window.\n",
            SDL_GetError());
        return nullptr;
    }
    // Without a display SDL quietly falls back to an invisible window; nobody could play in it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(
            stderr,
            "kipra-bendera: no display available; run it with --headless to play without a window.\n");
        SDL_Quit();
        return nullptr;
    }
    DisplayLoss::watch();
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->placement_ = WindowPlacement::restore(o);
    b->keepPlacement_ = o.keepWindow;
    // The window is made at its windowed size and then switched: leaving full screen later
    // comes back to that size, and a window manager that ignores the request still gets a window.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    b->title_ = View::title();
    b->window_ = SDL_CreateWindow(b->title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  b->placement_.width, b->placement_.height, flags);
    if (!b->window_) {
        std::fprintf(
            stderr,
            "kipra-bendera: no display available (%s); run it with --headless to play without a window.\n",
            SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    b->pending_ = Pending::Renderer;
    return b;
}

Backend::Prepared SdlBackend::prepareStep() {
    switch (pending_) {
        case Pending::Renderer:
            if (!openRenderer()) return Prepared::Failed;
            pending_ = Pending::Sound;
            return Prepared::More;
        case Pending::Sound:
            Audio::setPlayer(SdlAudioPlayer::create());
            installPlatformHooks();
            pending_ = Pending::Nothing;
            return Prepared::Done;
        case Pending::Nothing:
            break;
    }
    return Prepared::Done;
}

bool SdlBackend::openRenderer() {
    // A renderer asked for by name (SDL_RENDER_DRIVER) is kept whatever it is.
    const bool chosen = SDL_getenv("SDL_RENDER_DRIVER") != nullptr;
    if (!chosen && noGraphicsDevice())
        sdl_ = createSoftwareRenderer(window_);
    else
        sdl_ = SDL_CreateRenderer(window_, -1,
                                  SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (sdl_ && !chosen && rasterisesOnCpu(sdl_)) {
        SDL_DestroyRenderer(sdl_);
        sdl_ = createSoftwareRenderer(window_);
    }
    if (!sdl_) sdl_ = createSoftwareRenderer(window_);
    if (!sdl_) {
        std::fprintf(stderr, "kipra-bendera: the window has no renderer (%s); run it with --headless.\n",
                     SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_Quit();
        return false;
    }
    if (SdlGamepad::initSubsystem()) gamepad_ = std::make_unique<SdlGamepad>();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (!View::iconFile().empty()) {
        if (SDL_Surface* icon = IMG_Load(View::iconFile().c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        } else {
            Log::print("window: no icon %s: %s", View::iconFile().c_str(), IMG_GetError());
        }
    }
    if (placement_.fullscreen) setFullscreen(true);
    renderer_ = std::make_unique<SdlRenderer>(sdl_);
    inParts_ = renderer_->isSoftware();
    // The window draws every picture it shows: decode them on workers from the moment a scene
    // reads them, so that entering a scene does not wait for one picture after another.
    PictureDecoder::start(decoderThreads());
    syncWindowSize();
    return true;
}

int SdlBackend::decoderThreads() {
    return int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u)) - 1;
}

void SdlBackend::installPlatformHooks() {
    SDL_Window* window = window_;
    // The game draws its alerts itself: a system message box would stop the frame loop (and with
    // it the signal handling) until dismissed, take no controller and cut a long title. An alert
    // may be raised on a host thread (a copied screenshot), so it is shown from the main thread.
    AlertBox::setPresenter([](const std::string& title, const std::string& message) {
        MainQueue::post([title, message] { AlertOverlay::show(title, message); });
    });
    // Native web views are separate top-level windows: place them over the game window, in
    // screen coordinates, where the design rectangle is drawn.
    WebView::setScreenMapping([window](const WebViewRect& d) {
        int ww = 0, wh = 0, wx = 0, wy = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetWindowPosition(window, &wx, &wy);
        const PixelMapping m = PixelMapping::fromView(ww, wh);
        const Vec2 topLeft = m.toPixel(Vec2(d.x, d.y + d.height));
        return WebViewRect{float(wx) + topLeft.x, float(wy) + topLeft.y, d.width * m.sx, d.height * m.sy};
    });
}

SdlBackend::~SdlBackend() {
    if (keepPlacement_) placement_.save();
    AlertBox::setPresenter(nullptr);
    WebView::setScreenMapping(nullptr);
    // The mixer goes before SDL itself; the game keeps a player that only keeps time.
    Audio::reset();
    PictureDecoder::stop();
    renderer_.reset();
    gamepad_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

Size SdlBackend::windowSize() const {
    return Size(float(outW_), float(outH_));
}

void SdlBackend::syncWindowSize() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (w == outW_ && h == outH_) return;
    shownValid_ = false;
    outW_ = w;
    outH_ = h;
    // The view keeps its design resolution and policy; only the screen under it changed.
    View::setWindowSize(Size(float(w), float(h)));
}

bool SdlBackend::isFullscreen() const {
    return bareFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlBackend::setFullscreen(bool on) {
    if (on && !isFullscreen()) rememberWindowedSize();
    if (!WindowManagerProbe::present(window_)) {
        // Nobody to ask: cover the display with the window, and give the window back after.
        SDL_Rect r{0, 0, placement_.width, placement_.height};
        if (on) SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &r);
        SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowSize(window_, r.w, r.h);
        if (on)
            SDL_SetWindowPosition(window_, r.x, r.y);
        else
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_RaiseWindow(window_);
        bareFullscreen_ = on;
        placement_.fullscreen = on;
        if (keepPlacement_) placement_.save();
        return;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::print("window: cannot %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    if (!on) SDL_SetWindowSize(window_, placement_.width, placement_.height);
    placement_.fullscreen = on;
    if (keepPlacement_) placement_.save();
    syncWindowSize();
}

void SdlBackend::rememberWindowedSize() {
    if (isFullscreen()) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w > 0 && h > 0) {
        placement_.width = w;
        placement_.height = h;
    }
}

void SdlBackend::enterBackground() {
    if (background_) return;
    background_ = true;
    input_.cancelAll();
    Application::notifyBackground();
}

void SdlBackend::enterForeground() {
    if (!background_) return;
    background_ = false;
    Application::notifyForeground();
}

void SdlBackend::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            enterBackground();
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            enterForeground();
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                // Only minimising counts: X servers also hide and show a window while mapping it.
                case SDL_WINDOWEVENT_MINIMIZED:
                    enterBackground();
                    return;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    shownValid_ = false;
                    enterForeground();
                    syncWindowSize();
                    return;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    shownValid_ = false;
                    rememberWindowedSize();
                    syncWindowSize();
                    return;
                case SDL_WINDOWEVENT_EXPOSED:
                    shownValid_ = false;
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input_.cancelAll();
                    return;
                default:
                    return;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // F11 and Alt+Enter belong to the window, not to the game (both halves of the press).
            const SDL_Keycode k = e.key.keysym.sym;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) setFullscreen(!isFullscreen());
                return;
            }
            input_.handle(e, Vec2(1, 1), Vec2(float(outW_), float(outH_)));
            return;
        }
        default: {
            if (gamepad_ && gamepad_->handle(e)) return;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 pointScale{ww > 0 ? float(outW_) / float(ww) : 1.0f,
                                  wh > 0 ? float(outH_) / float(wh) : 1.0f};
            input_.handle(e, pointScale, Vec2(float(outW_), float(outH_)));
            return;
        }
    }
}

bool SdlBackend::step(double dt) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (quit_ || ExitPaths::caughtSignal()) Director::end();
    if (Director::hasEnded()) return false;
    if (background_) return true;
    if (title_ != View::title()) {
        title_ = View::title();
        SDL_SetWindowTitle(window_, title_.c_str());
    }
    Director::frame(std::clamp(dt, 0.0, kMaxStep));
    WebView::pumpEvents();
    return !Director::hasEnded();
}

int SdlBackend::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    for (;;) {
        if (background_) {
            // Nothing runs until the window comes back; wait for its event instead of spinning.
            SDL_WaitEventTimeout(nullptr, 250);
            last = clock::now();
        }
        const auto now = clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!step(dt)) break;
        // Vsync paces the present; without it (or on a faster screen) hold the frame interval.
        const auto next = now + std::chrono::duration_cast<clock::duration>(
                                    std::chrono::duration<double>(Director::frameInterval()));
        const auto left = next - clock::now();
        if (left > std::chrono::milliseconds(1)) std::this_thread::sleep_for(left);
    }
    return 0;
}

void SdlBackend::present(const DrawList& list) {
    syncWindowSize();
    // A scene that stands still (a page waiting for a tap, a finished result) would otherwise
    // be rasterised again, identically, every frame.
    if (renderer_->takePicturesChanged()) shownValid_ = false;
    if (shownValid_ && !capture_ && list == shown_) {
        ++framesKept_;
        return;
    }
    const PixelMapping mapping = PixelMapping::fromView(outW_, outH_);
    if (inParts_ && shownValid_ && !capture_ && mapping == shownMapping_ &&
        renderer_->damage(shown_, list, mapping, parts_)) {
        renderer_->drawParts(list, mapping, parts_);
        shown_ = list;
        ++framesInParts_;
        SDL_RenderFlush(sdl_);  // the queued draws reach the window's pixels here
        if (!parts_.empty()) SDL_UpdateWindowSurfaceRects(window_, parts_.data(), int(parts_.size()));
        return;
    }
    renderer_->draw(list, mapping);
    shown_ = list;
    shownMapping_ = mapping;
    shownValid_ = true;
    if (capture_) {
        captured_.assign(size_t(outW_) * size_t(outH_) * 4, 0);
        capW_ = outW_;
        capH_ = outH_;
        if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, captured_.data(), outW_ * 4) != 0) {
            Log::print("render: cannot read the window back: %s", SDL_GetError());
            captured_.clear();
        }
    }
    SDL_RenderPresent(sdl_);
    if (!firstPresentNoted_) {
        firstPresentNoted_ = true;
        FirstPresentMark::write();
    }
}

Color4B SdlBackend::capturedPixel(int x, int y) const {
    if (captured_.empty() || x < 0 || y < 0 || x >= capW_ || y >= capH_) return {0, 0, 0, 0};
    const uint8_t* p = &captured_[(size_t(y) * size_t(capW_) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace eng
