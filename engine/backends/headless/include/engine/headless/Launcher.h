#pragma once
// The program's entry: parses the options, picks the backend (--headless, or the desktop
// backend that main() plugs in with setDesktopFactory), creates the application and runs it.
// Other parts read the options through Launcher::options() (data folder, settings overrides,
// seed, language, JVM host).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Backend.h"
#include "engine/core/DrawList.h"
#include "engine/headless/LaunchOptions.h"

namespace eng {

class Launcher {
  public:
    using BackendFactory = std::function<std::unique_ptr<Backend>(const LaunchOptions&)>;
    using AppFactory = std::function<std::unique_ptr<Application>()>;
    // Writes the list as a PNG; false with `error` set when it cannot.
    using ScreenshotRenderer =
        std::function<bool(const DrawList& list, Size window, const std::string& file, std::string& error)>;
    // Runs after the options are parsed and before the application starts (services apply
    // --data-dir, --set, --seed ... here).
    using OptionsHook = std::function<void(const LaunchOptions&)>;
    // Runs once, right after the options are parsed and before anything else: may settle them
    // (a relative folder made absolute) or refuse them with one sentence, which the launcher
    // prints before it exits with status 2.
    using OptionsCheck = std::function<bool(LaunchOptions&, std::string& sentence)>;

    // Runs one piece of a window's start (the backend's prepareStep, the application's start,
    // the frame loop). By default a piece runs at once, inside the one before; a browser build
    // runs each in a task of its own, so that the page answers and paints between them (and
    // main() returns before the game runs).
    using StepRunner = std::function<void(std::function<void()>)>;

    // The factory returns nullptr when it cannot start, after printing one sentence that says why
    // and names --headless.
    static void setDesktopFactory(BackendFactory f);
    static void setScreenshotRenderer(ScreenshotRenderer r);
    static const ScreenshotRenderer& screenshotRenderer();
    static void addOptionsHook(OptionsHook h);
    // What --version prints after the program's name.
    static void setVersion(std::string version);
    static void addOptionsCheck(OptionsCheck c);
    static void setStepRunner(StepRunner r);

    // The whole program; returns the exit code (0 when a step runner took the window's run
    // over: it goes on in the host's tasks).
    static int main(int argc, char** argv, AppFactory app);
    static const LaunchOptions& options();
    static void reset();
};

}  // namespace eng
