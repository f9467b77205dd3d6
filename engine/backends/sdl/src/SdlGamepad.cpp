/*
 * Turns SDL game controller events into the engine's key events, so pads drive the same code as a
 * keyboard. Pads are opened as SDL reports them and kept in pads_ by joystick instance id, and
 * handle passes each event to the pad it belongs to. Buttons map straight to keys, while the left
 * stick becomes held arrow keys whose state is stored per pad. The return value of handle tells
 * the caller whether the event was a controller event.
 */
#include "engine/sdl/SdlGamepad.h"

#include "engine/base/Log.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/KeyCode.h"

namespace eng {

SdlGamepad::~SdlGamepad() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

bool SdlGamepad::initSubsystem() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) return true;
    Log::print("game controllers unavailable: %s", SDL_GetError());
    return false;
}

int SdlGamepad::keyCode(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kKeyLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kKeyRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kKeyUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kKeyDown;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            return kKeyEnter;
        case SDL_CONTROLLER_BUTTON_B:
            return kKeyBack;
        default:
            return kKeyNone;
    }
}

// Keeps one stick axis as at most one held key. Going from -1 to 1 queues the release of
// negativeKey before the press of positiveKey, so opposite directions are not down together.
void SdlGamepad::setStick(int& held, int now, int negativeKey, int positiveKey) {
    if (now == held) return;
    if (held != 0) EventDispatcher::queueKey(held < 0 ? negativeKey : positiveKey, false);
    if (now != 0) EventDispatcher::queueKey(now < 0 ? negativeKey : positiveKey, true);
    held = now;
}

void SdlGamepad::axis(Pad& pad, Uint8 axis, Sint16 value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    int& held = axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY;
    // Starting from the held state gives hysteresis: a value between kRelease and kPress changes
    // nothing, so a stick trembling near one threshold does not send repeated presses.
    int now = held;
    if (value >= kPress)
        now = 1;
    else if (value <= -kPress)
        now = -1;
    else if (value < kRelease && value > -kRelease)
        now = 0;
    // SDL's stick y grows downwards.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        setStick(held, now, kKeyLeft, kKeyRight);
    else
        setStick(held, now, kKeyUp, kKeyDown);
}

// Releases the stick's held directions before the pad is forgotten, since no later axis event will
// do it. An unknown id is ignored.
void SdlGamepad::close(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    setStick(it->second.stickX, 0, kKeyLeft, kKeyRight);
    setStick(it->second.stickY, 0, kKeyUp, kKeyDown);
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
}

bool SdlGamepad::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is the device index here, the instance id in every later event.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::print("game controller %d could not be opened: %s", int(e.cdevice.which),
                           SDL_GetError());
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads_.count(id)) {
                // SDL counts opens of the same controller, so this close only gives back the extra
                // one and the stored pointer stays valid.
                SDL_GameControllerClose(c);  // already open (added before the subsystem's first poll)
                return true;
            }
            pads_[id].controller = c;
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Events of a pad that was not opened are consumed without queueing a key.
            if (!pads_.count(e.cbutton.which)) return true;
            const int code = keyCode(e.cbutton.button);
            if (code != kKeyNone) EventDispatcher::queueKey(code, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it != pads_.end()) axis(it->second, e.caxis.axis, e.caxis.value);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace eng
