// Full screen and back under a real X server (run under Xvfb, with and without a window
// manager): F11 and Alt+Enter switch the window to the desktop's full screen and back, the
// picture is letterboxed and centred in it, a kept size and state open the next window, and
// --window wins over them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>

#include "OpenWindow.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/platform/Files.h"
#include "engine/platform/SettingsStore.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using namespace eng;

// Drives a real SDL window through the engine and checks both what it shows and what it leaves in
// the settings. The fixture gives each test its own writable directory; open() parses a command
// line, creates the backend and runs a plain blue scene, stepUntil() runs frames until the window
// reaches an expected state, and close() takes it all down but leaves the settings store alone.
// Calling open() again after close() therefore acts as the program's next start. The tests share
// backend, which owns the window, and sdl, a plain pointer to the same object that is valid only
// between open() and close().
constexpr Color4B kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class WindowMode : public ::testing::Test {
  protected:
    void SetUp() override {
        resetForWindowTest();
        // Process id and test name together keep tests running in parallel from sharing settings.
        dir = std::filesystem::temp_directory_path() /
              ("kb_window_mode_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        Files::setWritablePath(dir.string());
        SettingsStore::reset();
    }
    void TearDown() override {
        // The window goes first, while the store and directory still exist: a closed window's size
        // and state are found in the store. After a test's own close(), backend is already null
        // here.
        closeWindowTest(backend);
        SettingsStore::reset();
        Files::reset();
        std::filesystem::remove_all(dir);
    }
    // A parsed command line, so that the window is kept in the stored settings.
    void open(const std::vector<std::string>& args) {
        LaunchOptions o;
        std::string error;
        ASSERT_TRUE(LaunchOptions::parse(args, o, error)) << error;
        backend = openWindow(o);
        ASSERT_TRUE(backend) << "no X display: run this test under xvfb-run";
        sdl = static_cast<SdlBackend*>(backend.get());
        Director::setBackend(backend.get());
        useGamePolicy();
        Scene* scene = Scene::create();
        scene->addChild(ColorLayer::create(kBlue));
        Director::runFirstScene(scene);
        sdl->setCapture(true);
    }
    // The Director holds only a plain pointer to the backend, so it is reset and detached before
    // the backend is destroyed.
    void close() {
        Director::reset();
        Director::setBackend(nullptr);
        backend.reset();
        sdl = nullptr;
    }
    // Frames until `done` holds (the window manager answers in its own time); false after a
    // generous real-time limit.
    bool stepUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (!sdl->step(1.0 / 60)) return false;
            if (done()) return true;
            SDL_Delay(5);
        }
        return false;
    }
    static SDL_Rect desktop() {
        SDL_Rect r{};
        SDL_GetDisplayBounds(0, &r);
        return r;
    }
    Size drawable() const { return sdl->windowSize(); }
    bool fillsDesktop() const {
        const SDL_Rect d = desktop();
        // Exact comparison works because whole pixel counts of this size are exact in a float.
        return drawable() == Size(float(d.w), float(d.h));
    }
    // Queues a whole key press, down then up; nothing reacts until a later step() takes the
    // events.
    void pushKey(SDL_Keycode k, Uint16 mod) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(sdl->window());
            e.key.keysym.sym = k;
            e.key.keysym.mod = mod;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<Backend> backend;
    SdlBackend* sdl = nullptr;
};

TEST_F(WindowMode, KeysSwitchToFullScreenAndBackWithTheSceneCentred) {
    open({"--window", "800x600"});
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(800, 600); }));
    const SDL_Rect d = desktop();
    // On a desktop only 800 wide, the width could not tell full screen from the window.
    ASSERT_GT(d.w, 800);

    struct Key {
        SDL_Keycode key;
        Uint16 mod;
        const char* name;
    };
    for (const Key& k : {Key{SDLK_F11, KMOD_NONE, "F11"}, Key{SDLK_RETURN, KMOD_LALT, "Alt+Enter"}}) {
        SCOPED_TRACE(k.name);
        pushKey(k.key, k.mod);
        ASSERT_TRUE(stepUntil([&] { return fillsDesktop(); }))
            << "drawable " << drawable().width << "x" << drawable().height;
        EXPECT_TRUE(sdl->isFullscreen());
        // The window can have its new size before a frame of that size is captured, so the pixel
        // is waited for too.
        ASSERT_TRUE(stepUntil([&] { return sdl->capturedPixel(d.w / 2, d.h / 2) == kBlue; }))
            << "viewport " << View::viewport().origin.x << "," << View::viewport().origin.y << " "
            << View::viewport().size.width << "x" << View::viewport().size.height << " window "
            << View::windowSize().width << "x" << View::windowSize().height << " centre "
            << int(sdl->capturedPixel(d.w / 2, d.h / 2).b) << " corner " << int(sdl->capturedPixel(5, 5).b)
            << " alpha " << int(sdl->capturedPixel(d.w / 2, d.h / 2).a) << " bg " << sdl->inBackground()
            << " frames " << Director::frameCount() << " log "
            << (Log::lines().empty() ? std::string() : Log::lines().back());
        // The 4:3 scene fills the height and is centred: bars at both sides of a wider desktop.
        const Rect vp = View::viewport();
        // On a 1920x1080 desktop the 4:3 picture is 1440x1080, so the left edge is at (1920 -
        // 1440) / 2 = 240. One pixel of tolerance allows for rounding.
        EXPECT_NEAR(vp.origin.x, (float(d.w) - vp.size.width) / 2, 1.0f);
        EXPECT_NEAR(vp.size.height, float(d.h), 1.0f);
        // A desktop of 4:3 or narrower has no side bars to probe, and a bar of a few pixels is too
        // thin for the probes at its outer edge.
        if (vp.origin.x > 4) {
            EXPECT_EQ(sdl->capturedPixel(2, d.h / 2), kBlack);
            EXPECT_EQ(sdl->capturedPixel(d.w - 3, d.h / 2), kBlack);
        }
        // Opposite corners, a few pixels inside the picture: with the numbers above, (243, 3) and
        // (1676, 1076).
        EXPECT_EQ(sdl->capturedPixel(int(vp.origin.x) + 3, 3), kBlue);
        EXPECT_EQ(sdl->capturedPixel(int(vp.origin.x + vp.size.width) - 4, d.h - 4), kBlue);

        pushKey(k.key, k.mod);
        ASSERT_TRUE(stepUntil([&] { return drawable() == Size(800, 600); }))
            << "drawable " << drawable().width << "x" << drawable().height;
        EXPECT_FALSE(sdl->isFullscreen());
    }
}

TEST_F(WindowMode, SizeAndFullScreenAreKeptAndTheWindowOptionWins) {
    open({});
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(1024, 768); }));
    // Resized through SDL directly, so the backend has to notice the change by itself.
    SDL_SetWindowSize(sdl->window(), 900, 700);
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(900, 700); }));
    close();
    // Each fallback differs from the expected value, so a setting that was never stored fails the
    // check.
    EXPECT_EQ(SettingsStore::getInt("WINDOW_WIDTH", 0), 900);
    EXPECT_EQ(SettingsStore::getInt("WINDOW_HEIGHT", 0), 700);
    EXPECT_FALSE(SettingsStore::getBool("WINDOW_FULLSCREEN", true));

    // The next start opens the kept size; full screen is kept too, and leaving it comes back to
    // the kept size.
    open({});
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(900, 700); }));
    sdl->setFullscreen(true);
    ASSERT_TRUE(stepUntil([&] { return fillsDesktop(); }));
    close();
    EXPECT_TRUE(SettingsStore::getBool("WINDOW_FULLSCREEN", false));
    open({});
    // Checked before any frame is stepped: the window must open in full screen, not switch later.
    EXPECT_TRUE(sdl->isFullscreen());
    ASSERT_TRUE(stepUntil([&] { return fillsDesktop(); }));
    sdl->setFullscreen(false);
    // The window was last closed at desktop size, so this shows that full screen did not overwrite
    // the kept 900x700.
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(900, 700); }));
    // Leaves full screen as the stored state; otherwise the next check would pass even if --window
    // did not override it.
    sdl->setFullscreen(true);
    close();

    // --window wins over the kept size and state.
    open({"--window", "640x480"});
    EXPECT_FALSE(sdl->isFullscreen());
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(640, 480); }));
    close();
}

TEST_F(WindowMode, ClosingTheWindowEndsTheLoopWithStatusZero) {
    open({"--window", "640x480"});
    ASSERT_TRUE(stepUntil([&] { return drawable() == Size(640, 480); }));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(sdl->window());
    SDL_PushEvent(&e);
    // SDL adds a quit event itself when the last window is closed for real, but not for a pushed
    // close event, so it is queued by hand.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Both events are queued beforehand because run() keeps control until the loop ends.
    EXPECT_EQ(sdl->run(), 0);
    EXPECT_TRUE(Director::hasEnded());
}

}  // namespace
