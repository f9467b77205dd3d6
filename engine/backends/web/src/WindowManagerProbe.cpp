// The page's form: the browser looks after the canvas (full screen is the browser's own request),
// so there is always a manager.
#include "engine/sdl/WindowManagerProbe.h"

namespace eng {

bool WindowManagerProbe::present(SDL_Window*) {
    return true;
}

}  // namespace eng
