/*
 * Chooses the window's starting size and full-screen state from the launch options and the stored
 * settings, and writes them back.
 */
#include "engine/sdl/WindowPlacement.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/SettingsStore.h"

namespace eng {

WindowPlacement WindowPlacement::restore(const LaunchOptions& o) {
    WindowPlacement p;
    p.width = std::max(1, int(std::lround(o.window.width)));
    p.height = std::max(1, int(std::lround(o.window.height)));
    p.fullscreen = o.fullscreen;
    // A size given at launch, or keepWindow turned off, bypasses the stored values, full screen
    // included.
    if (o.windowGiven || !o.keepWindow) return p;
    const int w = SettingsStore::getInt(kWidthKey, 0), h = SettingsStore::getInt(kHeightKey, 0);
    // The stored size counts only as a pair; if either side is missing or too small, the launch
    // size stays.
    if (w >= kMinimum && h >= kMinimum) {
        p.width = w;
        p.height = h;
    }
    p.fullscreen = o.fullscreen || SettingsStore::getBool(kFullscreenKey, false);
    return p;
}

void WindowPlacement::save() const {
    if (width >= kMinimum && height >= kMinimum) {
        if (!SettingsStore::has(kWidthKey) || SettingsStore::getInt(kWidthKey, 0) != width)
            SettingsStore::setInt(kWidthKey, width);
        if (!SettingsStore::has(kHeightKey) || SettingsStore::getInt(kHeightKey, 0) != height)
            SettingsStore::setInt(kHeightKey, height);
    }
    // A missing key reads as false, so without the has test a first false would never be stored.
    if (!SettingsStore::has(kFullscreenKey) || SettingsStore::getBool(kFullscreenKey, false) != fullscreen)
        SettingsStore::setBool(kFullscreenKey, fullscreen);
}

}  // namespace eng
