#pragma once
// SDL input events -> the engine's queued touches and keys. The left mouse button is one
// finger (id 0); touch-screen fingers get ids from 1; the mouse events that SDL makes up from
// touches are dropped so that a finger is not seen twice. Escape and the Android back key are
// the engine's back key (6).
#include <SDL.h>

#include <map>

#include "engine/core/Vec2.h"

namespace eng {

class SdlInput {
  public:
    // `pointScale`: drawable pixels per window point (2 on a high-DPI screen), for mouse
    // positions; finger positions come as fractions of the window.
    void handle(const SDL_Event& e, Vec2 pointScale, Vec2 drawableSize);
    // The engine key code for an SDL key, 0 when the engine has none.
    static int keyCode(SDL_Keycode key);
    // Drops every finger and the mouse (focus lost).
    void cancelAll();

  private:
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    std::map<SDL_FingerID, int> fingers_;
    std::map<int, Vec2> lastFinger_;
};

}  // namespace eng
