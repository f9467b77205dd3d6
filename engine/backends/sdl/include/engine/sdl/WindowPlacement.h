#pragma once
// The desktop window's size and full-screen state, kept in the stored settings so that the next
// start opens the window as the player left it. --window wins over what was kept (a size on the
// command line opens that window, not full screen); --fullscreen always opens full screen.
#include "engine/headless/LaunchOptions.h"

namespace eng {

struct WindowPlacement {
    int width = 1024, height = 768;  // the window's size when not full screen (screen points)
    bool fullscreen = false;

    // Stored keys.
    static constexpr const char* kWidthKey = "WINDOW_WIDTH";
    static constexpr const char* kHeightKey = "WINDOW_HEIGHT";
    static constexpr const char* kFullscreenKey = "WINDOW_FULLSCREEN";
    // A kept size smaller than this is not used (a window that could hardly be seen or grabbed).
    static constexpr int kMinimum = 200;

    // What this start opens: the options, then what was kept, then the options' default size.
    static WindowPlacement restore(const LaunchOptions& options);
    // Keeps the state for the next start (only the values that changed are written).
    void save() const;
};

}  // namespace eng
