// Game controllers in the desktop backend (run under Xvfb): a virtual controller plugged in while
// the game runs is opened at once; its D-pad and left stick walk the focus, A and Start press,
// B is the back key; pulled out, it lets go of what it held.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "OpenWindow.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using namespace eng;

class Gamepad : public ::testing::Test {
  protected:
    void SetUp() override {
        resetForWindowTest();
        // Nobody gives the test's window the keyboard focus under a bare X server; a desktop
        // game otherwise hears its controllers only while it is in front.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        Director::setBackend(nullptr);
        closeWindowTest(backend);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(sdl->step(1.0 / 60));
    }
    // Steps until `done` holds; a loaded machine may take a while to pass the device on.
    template <class F>
    bool stepUntil(F done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) {
            if (!sdl->step(1.0 / 60)) return false;
            SDL_Delay(5);
        }
        return done();
    }
    void button(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick, b, 1);
        steps(2);
        SDL_JoystickSetVirtualButton(joystick, b, 0);
        steps(2);
    }

    std::unique_ptr<Backend> backend;
    SdlBackend* sdl = nullptr;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
};

TEST_F(Gamepad, APluggedInControllerWalksThePressesAndGoesBack) {
    NullApp app;
    LaunchOptions o;
    o.window = Size(1024, 768);
    backend = openWindow(o);
    ASSERT_TRUE(backend) << "no X display: run this test under xvfb-run";
    sdl = static_cast<SdlBackend*>(backend.get());
    Director::setBackend(backend.get());
    View::setDesignResolution({1024, 768}, View::Policy::ShowAll);

    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    std::vector<std::string> pressed;
    for (const auto& [name, x, y] : std::vector<std::tuple<const char*, float, float>>{
             {"left", 200, 400}, {"right", 800, 400}, {"below", 200, 100}}) {
        Node* n = Node::create();
        n->setName(name);
        n->setAnchor({0.5f, 0.5f});
        n->setContentSize({120, 120});
        n->setPosition(x, y);
        n->setFocusTarget(true);
        layer->addChild(n);
    }
    auto* touch = TouchListener::create();
    touch->onBegan = [&](Touch& t) {
        for (Node* n : layer->children())
            if (n->worldBoundingBox().contains(t.location)) pressed.push_back(n->name());
        return true;
    };
    EventDispatcher::addTouchListener(touch, layer);
    std::vector<int> keysHeard;
    auto* keys = KeyListener::create();
    keys->onPressed = [&](int k) { keysHeard.push_back(k); };
    EventDispatcher::addKeyListener(keys, scene);
    Director::runFirstScene(scene);
    steps(3);
    ASSERT_EQ(sdl->gamepadCount(), 0);

    // Plugged in while the loop runs.
    device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(device)) << "the virtual device has no controller mapping";
    ASSERT_TRUE(stepUntil([&] { return sdl->gamepadCount() == 1; }));
    joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
    FocusManager& focus = scene->focus();

    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // shows the focus on the first target
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(focus.focused()->name(), "left");
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focus.focused()->name(), "right");
    button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pressed, std::vector<std::string>{"right"});

    // The stick: pushed left past the threshold is one press however long it is held, and it
    // must come back to the middle before the next.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    steps(3);
    EXPECT_EQ(focus.focused()->name(), "left");
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -12000);  // between the two
    steps(2);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    steps(2);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    steps(2);
    EXPECT_EQ(focus.focused()->name(), "left");
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 30000);  // SDL's y grows down
    steps(2);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    steps(2);
    EXPECT_EQ(focus.focused()->name(), "below");
    button(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(pressed, (std::vector<std::string>{"right", "below"}));
    button(SDL_CONTROLLER_BUTTON_B);
    button(SDL_CONTROLLER_BUTTON_X);  // no key of its own
    EXPECT_EQ(keysHeard,
              (std::vector<int>{kKeyRight, kKeyRight, kKeyEnter, kKeyLeft, kKeyDown, kKeyEnter, kKeyBack}));

    // Pulled out with the stick held: the arrow is let go, nothing else arrives.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    steps(2);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    device = -1;
    joystick = nullptr;
    ASSERT_TRUE(stepUntil([&] { return sdl->gamepadCount() == 0; }));
    EXPECT_EQ(keysHeard.back(), kKeyUp);
}

}  // namespace
