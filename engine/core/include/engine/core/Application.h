#pragma once
// The game's application object: exactly one exists. The backend calls onStart() once before
// the first frame; onBackground/onForeground whenever the app leaves and comes back (the
// handlers decide about the frame loop and sound themselves).
#include <functional>
#include <vector>

namespace eng {

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* instance();

    // Asked before the window or surface is made.
    virtual SurfaceAttributes surfaceAttributes() const { return {}; }
    // Parts of the set-up the launcher may run ahead of onStart(), one after another (a browser
    // page answers and paints between them). onStart() does whatever of them has not run, so the
    // set-up is the same either way. None by default.
    virtual std::vector<std::function<void()>> startPieces() { return {}; }
    // Set-up; runs the first scene. Returning false ends the program.
    virtual bool onStart() = 0;
    virtual void onBackground() {}
    virtual void onForeground() {}

    // Backends call these; they forward to the hooks above.
    static void notifyBackground();
    static void notifyForeground();
};

}  // namespace eng
