// The desktop backend in a real X window (run under Xvfb): the game's view policy on three
// screen shapes, pixels of known colour at known design positions, black letterbox bars, mouse
// and keys in design coordinates, minimise/restore and closing the window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "OpenWindow.h"
#include "engine/base/Log.h"
#include "engine/core/AlertOverlay.h"
#include "engine/core/Engine.h"
#include "engine/platform/AlertBox.h"
#include "engine/platform/Platform.h"
#include "engine/sdl/SdlBackend.h"

// After the rest: Xlib defines short macro names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace eng;

constexpr Color4B kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

class CountingApp : public Application {
  public:
    bool onStart() override { return true; }
    void onBackground() override {
        ++background;
        Director::stopFrameLoop();
    }
    void onForeground() override {
        ++foreground;
        Director::startFrameLoop();
    }
    int background = 0, foreground = 0;
};

struct Shape {
    int w, h;
    float visibleWidth;  // after the game's policy
    bool bars;           // black bars left and right
};

class WindowSmoke : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override { resetForWindowTest(); }
    void TearDown() override { closeWindowTest(backend); }
    Color4B designPixel(SdlBackend& b, float x, float y) {
        const Vec2 p = View::designToWindow({x, y});
        return b.capturedPixel(int(std::floor(p.x)), int(std::floor(p.y)));
    }
    void push(Uint32 type, float dx, float dy) {
        const Vec2 p = View::designToWindow({dx, dy});
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(sdl->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(std::lround(p.x));
        e.button.y = int(std::lround(p.y));
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void pushKey(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void pushWindow(Uint8 ev) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = ev;
        e.window.windowID = SDL_GetWindowID(sdl->window());
        SDL_PushEvent(&e);
    }

    std::unique_ptr<Backend> backend;
    SdlBackend* sdl = nullptr;
};

// The same fixture for tests that need one window shape only: a window of the default size
// showing a blue scene with a red square at (100, 100).
class WindowStill : public WindowSmoke {
  protected:
    void openBlueWithRedSquare() {
        backend = openWindow(LaunchOptions());
        ASSERT_TRUE(backend) << "no X display: run this test under xvfb-run";
        sdl = static_cast<SdlBackend*>(backend.get());
        Director::setBackend(backend.get());
        useGamePolicy();
        scene = Scene::create();
        scene->addChild(ColorLayer::create(kBlue));
        red = ColorLayer::create(kRed, 100, 100);
        red->setPosition(100, 100);
        scene->addChild(red);
    }
    // The X server may still send an expose or two while it maps the window, so what counts
    // is that still frames come to be kept in a row.
    void untilKeptInRow(int n) {
        int inRow = 0;
        for (int i = 0; i < 300 && inRow < n; ++i) {
            const long before = sdl->framesKept();
            ASSERT_TRUE(sdl->step(1.0 / 60));
            inRow = sdl->framesKept() == before + 1 ? inRow + 1 : 0;
        }
        ASSERT_EQ(inRow, n);
    }
    Scene* scene = nullptr;
    ColorLayer* red = nullptr;
};

TEST_P(WindowSmoke, DrawsTheTestSceneAndTakesInput) {
    const Shape shape = GetParam();
    CountingApp app;
    LaunchOptions o;
    o.window = Size(float(shape.w), float(shape.h));
    backend = openWindow(o);
    ASSERT_TRUE(backend) << "no X display: run this test under xvfb-run";
    sdl = static_cast<SdlBackend*>(backend.get());
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(sdl->sdlRenderer(), &info), 0);
    RecordProperty("renderer", info.name);
    std::printf("window renderer: %s, vsync %s\n", info.name, sdl->hasVsync() ? "on" : "off");
    Director::setBackend(backend.get());
    ASSERT_EQ(backend->windowSize(), Size(float(shape.w), float(shape.h)));
    useGamePolicy();
    const Size vis = View::visibleSize();
    ASSERT_FLOAT_EQ(vis.width, shape.visibleWidth);

    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(kBlue));
    ColorLayer* red = ColorLayer::create(kRed, 100, 100);
    red->setPosition(100, 100);
    scene->addChild(red);
    ColorLayer* green = ColorLayer::create(kGreen, 100, 100);
    green->setPosition(vis.width - 150, 600);
    scene->addChild(green);

    Vec2 began{-1, -1}, ended{-1, -1};
    TouchListener* touch = TouchListener::create();
    touch->onBegan = [&](Touch& t) {
        began = t.location;
        return true;
    };
    touch->onEnded = [&](Touch& t) { ended = t.location; };
    EventDispatcher::addTouchListener(touch, red);
    int backPressed = 0, backReleased = 0;
    KeyListener* keys = KeyListener::create();
    keys->onPressed = [&](int k) { backPressed += k == kKeyBack; };
    keys->onReleased = [&](int k) { backReleased += k == kKeyBack; };
    EventDispatcher::addKeyListener(keys, scene);
    Director::runFirstScene(scene);

    sdl->setCapture(true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sdl->step(1.0 / 60));

    EXPECT_EQ(designPixel(*sdl, 150, 150), kRed);
    EXPECT_EQ(designPixel(*sdl, vis.width - 100, 650), kGreen);
    EXPECT_EQ(designPixel(*sdl, 512, 400), kBlue);
    EXPECT_EQ(designPixel(*sdl, 2, 2), kBlue);
    EXPECT_EQ(designPixel(*sdl, vis.width - 2, 766), kBlue);
    if (shape.bars) {
        EXPECT_EQ(sdl->capturedPixel(10, shape.h / 2), kBlack);
        EXPECT_EQ(sdl->capturedPixel(shape.w - 10, shape.h / 2), kBlack);
    } else {
        EXPECT_EQ(sdl->capturedPixel(1, shape.h / 2), kBlue);
        EXPECT_EQ(sdl->capturedPixel(shape.w - 2, shape.h / 2), kBlue);
    }

    // A click on the red square arrives in design coordinates.
    push(SDL_MOUSEBUTTONDOWN, 130, 170);
    push(SDL_MOUSEBUTTONUP, 140, 160);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    ASSERT_TRUE(sdl->step(1.0 / 60));
    ASSERT_TRUE(sdl->step(1.0 / 60));
    const float tol = 1.5f / View::scaleX();
    EXPECT_NEAR(began.x, 130, tol);
    EXPECT_NEAR(began.y, 170, tol);
    EXPECT_NEAR(ended.x, 140, tol);
    EXPECT_NEAR(ended.y, 160, tol);
    EXPECT_EQ(backPressed, 1);
    EXPECT_EQ(backReleased, 1);

    // A touch-screen finger (SDL gives fractions of the window) lands there too, as its own touch.
    int fingerId = -1;
    touch->onBegan = [&](Touch& t) {
        began = t.location;
        fingerId = t.id;
        return true;
    };
    const Vec2 fp = View::designToWindow({120, 180});
    for (Uint32 type : {Uint32(SDL_FINGERDOWN), Uint32(SDL_FINGERUP)}) {
        SDL_Event f{};
        f.type = type;
        f.tfinger.touchId = 1;
        f.tfinger.fingerId = 77;
        f.tfinger.x = fp.x / float(shape.w);
        f.tfinger.y = fp.y / float(shape.h);
        SDL_PushEvent(&f);
    }
    ASSERT_TRUE(sdl->step(1.0 / 60));
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_NEAR(began.x, 120, tol);
    EXPECT_NEAR(began.y, 180, tol);
    EXPECT_GE(fingerId, 1);

    // Minimised: background notification, no frames; restored: foreground, frames again.
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(app.background, 1);
    EXPECT_TRUE(sdl->inBackground());
    const long frames = Director::frameCount();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(Director::frameCount(), frames);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(app.foreground, 1);
    EXPECT_GT(Director::frameCount(), frames);

    // A transition through the window renderer's own off-screen targets: halfway into a
    // slide from the left, the new scene fills the left half and the old one the right.
    Scene* next = Scene::create();
    next->addChild(ColorLayer::create({255, 255, 0, 255}));
    Director::replaceScene(next, Transition::slideInLeft(1.0f));
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(sdl->step(1.0 / 60));
    ASSERT_TRUE(Director::isInTransition());
    EXPECT_EQ(designPixel(*sdl, 100, 384), (Color4B{255, 255, 0, 255}));
    EXPECT_EQ(designPixel(*sdl, vis.width - 100, 384), kBlue);
    if (shape.bars) {
        EXPECT_EQ(sdl->capturedPixel(10, shape.h / 2), kBlack);
    }

    // Closing the window ends the program.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(sdl->step(1.0 / 60));
    EXPECT_TRUE(Director::hasEnded());
    Director::setBackend(nullptr);
}

// A frame whose draw list equals the one on screen is neither drawn nor presented, while input
// still arrives; a change or an exposed window draws again.
TEST_F(WindowStill, AStillFrameIsKeptAndInputStillRuns) {
    CountingApp app;
    ASSERT_NO_FATAL_FAILURE(openBlueWithRedSquare());
    int touches = 0;
    TouchListener* touch = TouchListener::create();
    touch->onBegan = [&](Touch&) {
        ++touches;
        return true;
    };
    EventDispatcher::addTouchListener(touch, red);
    Director::runFirstScene(scene);
    ASSERT_NO_FATAL_FAILURE(untilKeptInRow(4));  // the first frame drawn, then kept
    const long kept = sdl->framesKept();

    push(SDL_MOUSEBUTTONDOWN, 150, 150);
    push(SDL_MOUSEBUTTONUP, 150, 150);
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(sdl->framesKept(), kept + 1);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"moved", [&] { red->setPosition(300, 100); }},
        {"exposed", [&] { pushWindow(SDL_WINDOWEVENT_EXPOSED); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        const long before = sdl->framesKept();
        ASSERT_TRUE(sdl->step(1.0 / 60));
        ASSERT_TRUE(sdl->step(1.0 / 60));
        EXPECT_EQ(sdl->framesKept(), before + 1);  // drawn once, then kept
    }
    sdl->setCapture(true);
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(designPixel(*sdl, 350, 150), kRed);
    EXPECT_EQ(designPixel(*sdl, 150, 150), kBlue);
    Director::setBackend(nullptr);
}

// What the X server shows at a window pixel (not what the renderer drew: what was sent).
Color4B onScreen(SDL_Window* window, int x, int y) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return {0, 0, 0, 0};
    XImage* img = XGetImage(wm.info.x11.display, wm.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return {0, 0, 0, 0};
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {uint8_t((p >> 16) & 0xff), uint8_t((p >> 8) & 0xff), uint8_t(p & 0xff), 255};
}

// An idle window whose only change is a picture swapped for another of the same size that took
// the freed one's address: the draw list compares equal to the one shown, yet the new picture
// is drawn (once) and reaches the screen.
TEST_F(WindowStill, APictureSwappedForAnotherAtTheSameAddressIsDrawnAgain) {
    CountingApp app;
    ASSERT_NO_FATAL_FAILURE(openBlueWithRedSquare());
    auto solid = [](Color4B c) {
        std::vector<uint8_t> px(size_t(64) * 64 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = c.a;
        }
        return Texture::fromPixels(64, 64, std::move(px), "");
    };
    Sprite* picture = Sprite::createWithTexture(solid(kGreen));
    picture->setPosition(600, 400);
    scene->addChild(picture);
    Director::runFirstScene(scene);
    ASSERT_NO_FATAL_FAILURE(untilKeptInRow(4));
    auto screen = [&](float x, float y) {
        const Vec2 p = View::designToWindow({x, y});
        return onScreen(sdl->window(), int(p.x), int(p.y));
    };
    ASSERT_EQ(screen(600, 400), kGreen);

    const void* was = picture->texture();
    picture->setTexture(nullptr);  // its last reference: the green picture is freed
    Texture* black = solid(kBlack);
    if (static_cast<const void*>(black) != was) GTEST_SKIP() << "the new picture did not take the freed address";
    picture->setTexture(black);
    const long before = sdl->framesKept();
    ASSERT_TRUE(sdl->step(1.0 / 60));
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(sdl->framesKept(), before + 1);  // drawn once, then kept
    EXPECT_EQ(screen(600, 400), kBlack);
    Director::setBackend(nullptr);
}

// With the software renderer a frame that changes one square draws and sends that part only:
// the X server shows the square's new place and the backdrop at its old one, while a pixel
// scribbled into the window's memory far from it is not sent.
TEST_F(WindowStill, OnlyTheChangedPartIsDrawnAndSent) {
    CountingApp app;
    ASSERT_NO_FATAL_FAILURE(openBlueWithRedSquare());
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(sdl->sdlRenderer(), &info), 0);
    if (std::string(info.name) != "software") GTEST_SKIP() << "drawn whole by " << info.name;
    Director::runFirstScene(scene);
    ASSERT_NO_FATAL_FAILURE(untilKeptInRow(4));
    auto screen = [&](float x, float y) {
        const Vec2 p = View::designToWindow({x, y});
        return onScreen(sdl->window(), int(p.x), int(p.y));
    };
    ASSERT_EQ(screen(150, 150), kRed);
    ASSERT_EQ(screen(900, 600), kBlue);

    // Scribbled into the window's pixels, not sent: only a full update would show it.
    const Vec2 far = View::designToWindow({900, 600});
    SDL_Surface* pixels = SDL_GetWindowSurface(sdl->window());
    ASSERT_NE(pixels, nullptr);
    const SDL_Rect dot{int(far.x) - 2, int(far.y) - 2, 5, 5};
    SDL_FillRect(pixels, &dot, SDL_MapRGB(pixels->format, 0, 255, 0));

    red->setPosition(300, 100);
    const long parts = sdl->framesInParts();
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_EQ(sdl->framesInParts(), parts + 1);
    EXPECT_EQ(screen(350, 150), kRed);
    EXPECT_EQ(screen(150, 150), kBlue);
    EXPECT_EQ(screen(900, 600), kBlue);
    Director::setBackend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowSmoke,
                         ::testing::Values(Shape{1024, 768, 1024, false}, Shape{1280, 720, 1024, true},
                                           Shape{1280, 1024, 960, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace

// An alert in the window is drawn by the game: no frame waits for it, the scene moves on under
// it, Escape (the back key; a controller's B) dismisses it without reaching the scene, and
// SIGTERM still ends the game while one is up. A system message box stopped the loop, and with
// it the signal handling, until someone clicked it.
TEST_F(WindowStill, AnAlertStopsNoFrameAndSigtermStillEndsTheGame) {
    CountingApp app;
    ASSERT_NO_FATAL_FAILURE(openBlueWithRedSquare());
    Platform::setMode(Platform::Mode::Desktop);
    int keys = 0;
    KeyListener* listener = KeyListener::create();
    listener->onReleased = [&](int) { ++keys; };
    EventDispatcher::addKeyListener(listener, scene);
    Director::runFirstScene(scene);
    red->runAction(MoveBy::create(0.5f, {200, 0}));
    AlertBox::show("Connection Failed", "Could not connect to server.\nCheck your internet connection");
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_TRUE(AlertOverlay::isShown());
    EXPECT_NEAR(red->position().x, 300, 0.01);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    ASSERT_TRUE(sdl->step(1.0 / 60));
    EXPECT_FALSE(AlertOverlay::isShown());
    EXPECT_EQ(keys, 0);

    AlertBox::show("m", "t");
    ASSERT_TRUE(sdl->step(1.0 / 60));
    ASSERT_TRUE(AlertOverlay::isShown());
    std::raise(SIGTERM);
    bool ended = false;
    for (int i = 0; i < 30 && !ended; ++i) ended = !sdl->step(1.0 / 60);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(Director::hasEnded());
    Director::setBackend(nullptr);
    AlertOverlay::reset();
    AlertBox::reset();
    Platform::reset();
}
