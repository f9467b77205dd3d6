// The desktop keyboard in engine keys: which SDL keys the game hears as which codes, Shift+Tab
// as a code of its own, and a held key's repeats as nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/sdl/SdlInput.h"

namespace {

using namespace eng;

// The event starts zeroed, so fields not set here are 0. The pressed or released state follows
// from the type, and a nonzero repeat marks a key-down that comes from holding the key.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Follows a key from a raw SDL event through SdlInput and the dispatcher to a listener, which
// records the codes it hears in two lists, one for presses and one for releases.
class SdlKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::reset();
        // The listener below is registered against the running scene, so a scene must be started
        // first.
        Director::runFirstScene(Scene::create());
        auto* l = KeyListener::create();
        l->onPressed = [this](int k) { pressed.push_back(k); };
        l->onReleased = [this](int k) { released.push_back(k); };
        EventDispatcher::addKeyListener(l, Director::runningScene());
    }
    void TearDown() override { Director::reset(); }
    void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        input.handle(keyEvent(SDL_KEYDOWN, sym, mod), {1, 1}, {1024, 768});
        input.handle(keyEvent(SDL_KEYUP, sym, mod), {1, 1}, {1024, 768});
        // Handling and delivery are separate steps, so the queue is delivered before a test reads
        // the lists.
        EventDispatcher::deliverQueued();
    }
    SdlInput input;
    std::vector<int> pressed, released;
};

TEST_F(SdlKeys, EachKeyIsHeardAsItsEngineCode) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        int code;  // kKeyNone: not heard
    };
    // Shift changes Tab but not Left, either Shift key will do, and Caps Lock does not count as
    // Shift. Return and keypad Enter share one code, as do Escape and the AC Back key.
    const Case cases[] = {
        {SDLK_LEFT, KMOD_NONE, kKeyLeft},      {SDLK_RIGHT, KMOD_NONE, kKeyRight},
        {SDLK_UP, KMOD_NONE, kKeyUp},          {SDLK_DOWN, KMOD_NONE, kKeyDown},
        {SDLK_TAB, KMOD_NONE, kKeyTab},        {SDLK_TAB, KMOD_LSHIFT, kKeyShiftTab},
        {SDLK_TAB, KMOD_RSHIFT, kKeyShiftTab}, {SDLK_TAB, KMOD_CAPS, kKeyTab},
        {SDLK_RETURN, KMOD_NONE, kKeyEnter},   {SDLK_KP_ENTER, KMOD_NONE, kKeyEnter},
        {SDLK_SPACE, KMOD_NONE, kKeySpace},    {SDLK_ESCAPE, KMOD_NONE, kKeyBack},
        {SDLK_AC_BACK, KMOD_NONE, kKeyBack},   {SDLK_LEFT, KMOD_LSHIFT, kKeyLeft},
        {SDLK_a, KMOD_NONE, kKeyNone},         {SDLK_BACKSPACE, KMOD_NONE, kKeyNone},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so codes left from the previous key would spoil the
        // comparison.
        pressed.clear();
        released.clear();
        press(c.sym, c.mod);
        // An unmapped key must leave both lists empty, not deliver kKeyNone as a code. Shift+Tab,
        // for example, expects one kKeyShiftTab in each list, for the release as well as the
        // press.
        const std::vector<int> expected = c.code == kKeyNone ? std::vector<int>{} : std::vector<int>{c.code};
        EXPECT_EQ(pressed, expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
        EXPECT_EQ(released, expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

TEST_F(SdlKeys, AHeldArrowIsOnePress) {
    input.handle(keyEvent(SDL_KEYDOWN, SDLK_RIGHT), {1, 1}, {1024, 768});
    // With the first key-down and the key-up this makes seven events, yet each list must end with
    // a single entry; a repeat let through would lengthen pressed.
    for (int i = 0; i < 5; ++i)
        input.handle(keyEvent(SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE, 1), {1, 1}, {1024, 768});
    input.handle(keyEvent(SDL_KEYUP, SDLK_RIGHT), {1, 1}, {1024, 768});
    EventDispatcher::deliverQueued();
    EXPECT_EQ(pressed, std::vector<int>{kKeyRight});
    EXPECT_EQ(released, std::vector<int>{kKeyRight});
}

}  // namespace
