#pragma once
// Opens the desktop backend's window for a test. A virtual X server on a machine loaded with
// parallel tests now and then refuses the connection of a window opened right after the last
// one closed; a real display is not what these tests check, so a few tries are allowed.
#include <SDL.h>

#include <memory>

#include "engine/sdl/SdlBackend.h"

inline std::unique_ptr<eng::Backend> openWindow(const eng::LaunchOptions& options) {
    std::unique_ptr<eng::Backend> backend;
    for (int attempt = 0; attempt < 5 && !backend; ++attempt) {
        if (attempt > 0) SDL_Delay(200);
        backend = eng::SdlBackend::create(options);
    }
    return backend;
}
