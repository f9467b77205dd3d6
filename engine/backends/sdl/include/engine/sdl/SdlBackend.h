#pragma once
// The desktop backend: a resizable, high-DPI aware SDL window titled by the view, the engine's
// view policies applied to its real drawable size (black letterbox), mouse and touch input in
// design coordinates, the mixer for sound, and a frame loop on the real clock paced to the
// director's frame interval (vsync where the renderer has it). Minimising the window (or the
// platform's background event) sends the application's background notification and stops the
// loop until it comes back. F11 and Alt+Enter switch between the window and the desktop's full
// screen; the window's size and full-screen state are kept for the next start (WindowPlacement).
#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/core/Backend.h"
#include "engine/core/Color.h"
#include "engine/headless/LaunchOptions.h"
#include "engine/sdl/SdlGamepad.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/WindowPlacement.h"

namespace eng {

class SdlBackend : public Backend {
  public:
    // nullptr when there is no display; then one sentence naming --headless is on stderr.
    static std::unique_ptr<Backend> create(const LaunchOptions& options);
    // The window alone, for a host that must be answered between pieces of work (a browser
    // page): the renderer and then the mixer come in prepareStep(), one a call.
    static std::unique_ptr<SdlBackend> openWindow(const LaunchOptions& options);
    ~SdlBackend() override;

    Prepared prepareStep() override;

    const char* name() const override { return "sdl"; }
    Size windowSize() const override;
    int run() override;
    void present(const DrawList& list) override;

    // One pass of the loop: pending window events, then a frame of `dt` seconds unless the
    // app is in the background. False once the program should end (tests drive frames so).
    bool step(double dt);
    bool inBackground() const { return background_; }
    // Keeps a copy of each presented frame's pixels (tests read the real window's output).
    void setCapture(bool on) { capture_ = on; }
    Color4B capturedPixel(int x, int y) const;
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return sdl_; }
    SdlRenderer* renderer() const { return renderer_.get(); }
    bool hasVsync() const { return vsync_; }
    // Frames whose draw list equalled the one on screen, so nothing was drawn or presented.
    long framesKept() const { return framesKept_; }
    // Frames of which only the changed parts were drawn and sent to the display.
    long framesInParts() const { return framesInParts_; }
    bool isFullscreen() const;
    void setFullscreen(bool on);
    // How many picture decoding workers the window starts (benchmarks restart them so).
    static int decoderThreads();
    // What the next start opens (kept when the backend goes).
    const WindowPlacement& placement() const { return placement_; }
    // The controllers open now (tests).
    int gamepadCount() const { return gamepad_ ? gamepad_->openCount() : 0; }

  private:
    SdlBackend() = default;
    void handle(const SDL_Event& e);
    void syncWindowSize();
    void installPlatformHooks();
    void enterBackground();
    void enterForeground();
    void rememberWindowedSize();
    bool openRenderer();

    // What prepareStep() does next.
    enum class Pending { Renderer, Sound, Nothing };
    Pending pending_ = Pending::Nothing;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SdlInput input_;
    std::unique_ptr<SdlGamepad> gamepad_;  // none when the controller subsystem is missing
    int outW_ = 0, outH_ = 0;
    bool vsync_ = false;
    bool background_ = false;
    bool quit_ = false;
    bool capture_ = false;
    // What the window shows now; a frame with the same list leaves it there. Cleared (forcing
    // the next draw) when the window was exposed or resized.
    DrawList shown_;
    PixelMapping shownMapping_;
    bool shownValid_ = false;
    long framesKept_ = 0;
    bool firstPresentNoted_ = false;
    // The software renderer draws into the window's own pixels, which stay between frames:
    // there a frame redraws and sends only what changed.
    bool inParts_ = false;
    std::vector<SDL_Rect> parts_;
    long framesInParts_ = 0;
    std::vector<uint8_t> captured_;
    int capW_ = 0, capH_ = 0;
    std::string title_;
    WindowPlacement placement_;
    bool keepPlacement_ = false;
    bool bareFullscreen_ = false;  // full screen placed by hand: no window manager
};

}  // namespace eng
