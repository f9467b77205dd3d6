#include "engine/sdl/DisplayLoss.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>
#include <string>

#include "engine/base/ExitPaths.h"

namespace eng {
namespace {

// Called by the display library when the connection is lost; it must not return.
int displayGone(Display* display) {
    const char* name = display ? DisplayString(display) : nullptr;
    ExitPaths::leaveNow(std::string("the display ") + (name && *name ? name : "") + " went away", 1);
}

}  // namespace

void DisplayLoss::watch() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(&displayGone);
}

}  // namespace eng
