#pragma once
// Whether a window manager looks after the window. Full screen on the desktop is a request to
// the window manager; an X server without one (a bare Xvfb, a kiosk session) would leave the
// window as it is while the video layer reports the full-screen size, so the picture would be
// drawn for a size nobody shows. Without a manager the backend places the window itself.
#include <SDL.h>

namespace eng {

class WindowManagerProbe {
  public:
    // X11: the root window names a manager (_NET_SUPPORTING_WM_CHECK). Other video drivers
    // (Wayland, the platforms' own) always have one.
    static bool present(SDL_Window* window);
};

}  // namespace eng
