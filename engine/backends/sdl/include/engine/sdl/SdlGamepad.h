#pragma once
// Game controllers -> the engine's keys, through SDL's game-controller layer (so every pad SDL
// knows has the same buttons): the D-pad and the left stick are the arrows, A and Start are
// Enter, B is the back key. A controller plugged in while the game runs is opened at its
// "added" event and works at once; one pulled out lets go of what it held.
//
// The stick is an arrow while it is pushed past kPress in one axis and lets go when it comes
// back under kRelease, so a stick resting near the threshold does not chatter.
#include <SDL.h>

#include <map>

namespace eng {

class SdlGamepad {
  public:
    static constexpr Sint16 kPress = 16000;
    static constexpr Sint16 kRelease = 8000;

    SdlGamepad() = default;
    SdlGamepad(const SdlGamepad&) = delete;
    SdlGamepad& operator=(const SdlGamepad&) = delete;
    ~SdlGamepad();

    // Opens the controller subsystem; false (and one log line) when it cannot: the game then
    // simply has no controllers.
    static bool initSubsystem();
    // Takes the controller events (true when `e` was one).
    bool handle(const SDL_Event& e);
    // The engine key of a controller button, 0 when it has none.
    static int keyCode(Uint8 button);
    int openCount() const { return static_cast<int>(pads_.size()); }

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int stickX = 0, stickY = 0;  // -1, 0, +1: the arrow the stick holds on that axis
    };
    void axis(Pad& pad, Uint8 axis, Sint16 value);
    static void setStick(int& held, int now, int negativeKey, int positiveKey);
    void close(SDL_JoystickID id);

    std::map<SDL_JoystickID, Pad> pads_;
};

}  // namespace eng
