/*
 * Translates SDL mouse, finger and key events into touches and keys queued on EventDispatcher.
 * Positions are brought to window pixels first and then to design coordinates by View. The mouse
 * is touch 0 and fingers get ids from 1, with mouseDown_, fingers_ and lastFinger_ remembering
 * what is down between events. A move or release without a known press is dropped, and cancelAll
 * ends everything still down.
 */
#include "engine/sdl/SdlInput.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"
#include "engine/core/View.h"

namespace eng {

int SdlInput::keyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return kKeyBack;
        case SDLK_MENU:
            return kKeyMenu;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_SPACE:
            return kKeySpace;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_DOWN:
            return kKeyDown;
        default:
            return kKeyNone;
    }
}

void SdlInput::handle(const SDL_Event& e, Vec2 pointScale, Vec2 drawable) {
    // Mouse positions arrive in window points and finger positions as fractions of the window, so
    // each needs its own scale. With a pointScale of 2, mouse x 100 is pixel 200; with an 800
    // pixel wide drawable, finger x 0.5 is pixel 400.
    auto mouseAt = [&](int x, int y) {
        return View::windowToDesign({float(x) * pointScale.x, float(y) * pointScale.y});
    };
    auto fingerAt = [&](float fx, float fy) {
        return View::windowToDesign({fx * drawable.x, fy * drawable.y});
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also sends made-up mouse events for touches; without the SDL_TOUCH_MOUSEID test
            // one finger would be queued as two touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
                return;
            mouseDown_ = true;
            lastMouse_ = mouseAt(e.button.x, e.button.y);
            EventDispatcher::queueTouch(Touch::Phase::Began, 0, lastMouse_);
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
            lastMouse_ = mouseAt(e.motion.x, e.motion.y);
            EventDispatcher::queueTouch(Touch::Phase::Moved, 0, lastMouse_);
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                return;
            mouseDown_ = false;
            EventDispatcher::queueTouch(Touch::Phase::Ended, 0, mouseAt(e.button.x, e.button.y));
            return;
        case SDL_FINGERDOWN: {
            if (fingers_.count(e.tfinger.fingerId)) return;
            // The lowest id no finger holds, so ids stay small as fingers come and go.
            int id = 1;
            while (lastFinger_.count(id)) ++id;
            fingers_[e.tfinger.fingerId] = id;
            lastFinger_[id] = fingerAt(e.tfinger.x, e.tfinger.y);
            EventDispatcher::queueTouch(Touch::Phase::Began, id, lastFinger_[id]);
            return;
        }
        case SDL_FINGERMOTION: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) return;
            lastFinger_[it->second] = fingerAt(e.tfinger.x, e.tfinger.y);
            EventDispatcher::queueTouch(Touch::Phase::Moved, it->second, lastFinger_[it->second]);
            return;
        }
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) return;
            EventDispatcher::queueTouch(Touch::Phase::Ended, it->second, fingerAt(e.tfinger.x, e.tfinger.y));
            // The engine id is read through the iterator, so lastFinger_ has to be cleaned before
            // the erase below invalidates it.
            lastFinger_.erase(it->second);
            fingers_.erase(it);
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return;  // a held key is one press
            int code = keyCode(e.key.keysym.sym);
            // Shift+Tab is a key of its own to the engine, so nobody has to follow the shift key.
            if (e.key.keysym.sym == SDLK_TAB) code = (e.key.keysym.mod & KMOD_SHIFT) ? kKeyShiftTab : kKeyTab;
            if (code != kKeyNone) EventDispatcher::queueKey(code, e.type == SDL_KEYDOWN);
            return;
        }
        default:
            return;
    }
}

// Cancels each touch at its last known position, as there is no event to take one from. With the
// state cleared, a late move or release of the same button or finger is ignored instead of ending
// the touch twice.
void SdlInput::cancelAll() {
    if (mouseDown_) EventDispatcher::queueTouch(Touch::Phase::Cancelled, 0, lastMouse_);
    mouseDown_ = false;
    for (const auto& [f, id] : fingers_)
        EventDispatcher::queueTouch(Touch::Phase::Cancelled, id, lastFinger_[id]);
    fingers_.clear();
    lastFinger_.clear();
}

}  // namespace eng
