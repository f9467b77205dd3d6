#pragma once
// Opens the desktop backend's window for a test. A virtual X server on a machine loaded with
// parallel tests now and then refuses the connection of a window opened right after the last
// one closed; a real display is not what these tests check, so a few tries are allowed.
#include <SDL.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/sdl/SdlBackend.h"

inline std::unique_ptr<eng::Backend> openWindow(const eng::LaunchOptions& options) {
    std::unique_ptr<eng::Backend> backend;
    for (int attempt = 0; attempt < 5 && !backend; ++attempt) {
        if (attempt > 0) SDL_Delay(200);
        backend = eng::SdlBackend::create(options);
    }
    return backend;
}

// Window tests start with empty engine holders and a quiet log...
inline void resetForWindowTest() {
    eng::Director::reset();
    eng::View::reset();
    eng::EventDispatcher::reset();
    eng::Log::setEchoToStderr(false);
}

// ...and end with the window closed after the director let go of its scene.
inline void closeWindowTest(std::unique_ptr<eng::Backend>& backend) {
    eng::Director::reset();
    backend.reset();
    eng::Log::setEchoToStderr(true);
}

// The game's start-up choice: fixed height, or the whole 1024 x 768 when the screen is wider.
inline void useGamePolicy() {
    eng::View::setDesignResolution({1024, 768}, eng::View::Policy::FixedHeight);
    if (eng::View::visibleSize().width > 1024)
        eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ShowAll);
}

// An application that only exists: the director needs one while a window runs.
class NullApp : public eng::Application {
  public:
    bool onStart() override { return true; }
};
