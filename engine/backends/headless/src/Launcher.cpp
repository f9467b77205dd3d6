#include "engine/headless/Launcher.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

#include "engine/base/EventStream.h"
#include "engine/base/ExitPaths.h"
#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/headless/Driver.h"
#include "engine/headless/HeadlessBackend.h"

namespace eng {
namespace {

struct State {
    Launcher::BackendFactory desktop;
    Launcher::ScreenshotRenderer screenshot;
    std::vector<Launcher::OptionsHook> hooks;
    std::string version;
    std::vector<Launcher::OptionsCheck> checks;
    Launcher::StepRunner steps;
    LaunchOptions options;
};

// One run from its backend on: the pieces of its start may run in later tasks of the host, so
// what they share lives here, not on main()'s stack.
struct Run {
    std::unique_ptr<Backend> backend;
    HeadlessBackend* headless = nullptr;
    Launcher::AppFactory makeApp;
    std::unique_ptr<Application> app;
    std::vector<std::function<void()>> pieces;
    size_t piecesRun = 0;
    std::vector<Driver::Command> script;
    int sink = -1;
    int code = 0;
    bool over = false;
};

// Built on first use, so registering from another file's static initialiser works whatever order
// those run in.
State& st() {
    static State s;
    return s;
}

// Checks one line of a script before anything runs: a typo fails fast, naming its line.
bool loadLine(const std::string& line, size_t number, const std::string& where,
              std::vector<Driver::Command>& out) {
    Driver::Command c;
    bool skip = false;
    std::string error;
    if (!Driver::parse(line, c, skip, error)) {
        const std::string message = Driver::printable(where) + " line " + std::to_string(number) + ": " + Driver::printable(error);
        EventStream::emit("error",
                          Json{{"cmd", Driver::excerpt(line)}, {"line", number}, {"message", message}});
        std::fprintf(stderr, "kipra-bendera: %s\n", message.c_str());
        return false;
    }
    if (!skip) out.push_back(c);
    return true;
}

bool loadScript(const std::vector<std::string>& lines, const std::string& where,
                std::vector<Driver::Command>& out) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (!loadLine(lines[i], i + 1, where, out)) return false;
    return true;
}

// Line by line, so that reading stops at the first bad line (a file that never ends among them).
bool loadScript(std::istream& in, const std::string& where, std::vector<Driver::Command>& out) {
    size_t number = 0;
    for (std::string l; Driver::readLine(in, l);)
        if (!loadLine(l, ++number, where, out)) return false;
    return true;
}

// The next piece of a run: at once, or through the step runner for a window.
void next(const std::shared_ptr<Run>& r, void (*piece)(const std::shared_ptr<Run>&)) {
    if (r->headless || !st().steps) {
        piece(r);
        return;
    }
    st().steps([r, piece] { piece(r); });
}

void finish(const std::shared_ptr<Run>& r) {
    EventStream::emit("exit");
    Director::setBackend(nullptr);
    // The window keeps its placement in the store as it goes: both go before the store closes.
    r->app.reset();
    r->backend.reset();
    ExitPaths::runEnded();
    if (const int sig = ExitPaths::caughtSignal()) {
        const char* name = sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "a signal";
        std::fprintf(stderr, "kipra-bendera: ended by %s; the settings are closed\n", name);
        r->code = 128 + sig;
    }
    if (r->sink >= 0) EventStream::removeSink(r->sink);
    r->over = true;
}

void runLoop(const std::shared_ptr<Run>& r) {
    ExitPaths::runStarted();
    const LaunchOptions& o = st().options;
    if (r->headless) {
        Driver driver(*r->headless);
        if (o.scriptFile == "-") {
            r->code = driver.runAll(r->script);
            if (!driver.quitRequested() && !Director::hasEnded()) {
                const int streamCode = driver.runStream(std::cin);
                if (streamCode != 0) r->code = streamCode;
            }
        } else {
            r->code = driver.runAll(r->script);
        }
    } else {
        r->code = r->backend->run();
    }
    finish(r);
}

void startApp(const std::shared_ptr<Run>& r) {
    if (!r->app || !r->app->onStart()) {
        std::fprintf(stderr, "kipra-bendera: the application did not start.\n");
        ExitPaths::closeAll();
        Director::setBackend(nullptr);
        if (r->sink >= 0) EventStream::removeSink(r->sink);
        r->code = 1;
        r->over = true;
        return;
    }
    next(r, &runLoop);
}

// The application's own pieces of its set-up, one at a time, then the rest of it.
void startPiece(const std::shared_ptr<Run>& r) {
    if (r->piecesRun < r->pieces.size()) {
        r->pieces[r->piecesRun++]();
        next(r, &startPiece);
        return;
    }
    r->pieces.clear();
    next(r, &startApp);
}

void makeApp(const std::shared_ptr<Run>& r) {
    r->app = r->makeApp ? r->makeApp() : nullptr;
    if (r->app) r->pieces = r->app->startPieces();
    next(r, &startPiece);
}

void prepare(const std::shared_ptr<Run>& r) {
    switch (r->backend->prepareStep()) {
        case Backend::Prepared::More:
            next(r, &prepare);
            return;
        case Backend::Prepared::Failed:
            // The backend has said in one sentence why it could not start.
            Director::setBackend(nullptr);
            r->backend.reset();
            if (r->sink >= 0) EventStream::removeSink(r->sink);
            r->code = 1;
            r->over = true;
            return;
        case Backend::Prepared::Done:
            next(r, &makeApp);
            return;
    }
}

}  // namespace

void Launcher::setStepRunner(StepRunner r) {
    st().steps = std::move(r);
}

void Launcher::setDesktopFactory(BackendFactory f) {
    st().desktop = std::move(f);
}
void Launcher::setScreenshotRenderer(ScreenshotRenderer r) {
    st().screenshot = std::move(r);
}
// Holds an empty function until a renderer is set, so test it before calling.
const Launcher::ScreenshotRenderer& Launcher::screenshotRenderer() {
    return st().screenshot;
}
void Launcher::setVersion(std::string version) {
    st().version = std::move(version);
}
void Launcher::addOptionsHook(OptionsHook h) {
    st().hooks.push_back(std::move(h));
}
void Launcher::addOptionsCheck(OptionsCheck c) {
    st().checks.push_back(std::move(c));
}
const LaunchOptions& Launcher::options() {
    return st().options;
}

void Launcher::reset() {
    st().desktop = nullptr;
    st().screenshot = nullptr;
    st().hooks.clear();
    st().version.clear();
    st().checks.clear();
    st().steps = nullptr;
    st().options = LaunchOptions();
}

int Launcher::main(int argc, char** argv, AppFactory makeApp) {
    State& s = st();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!LaunchOptions::parse(args, s.options, error)) {
        std::fprintf(stderr, "kipra-bendera: %s (kipra-bendera --help lists the options)\n", error.c_str());
        return 2;
    }
    if (s.options.help) {
        std::printf("%s\n", LaunchOptions::usage());
        return 0;
    }
    if (s.options.version) {
        std::printf("kipra-bendera %s\n", s.version.c_str());
        return 0;
    }
    for (auto& check : s.checks) {
        std::string sentence;
        if (!check(s.options, sentence)) {
            std::fprintf(stderr, "kipra-bendera: %s\n", sentence.c_str());
            return 2;
        }
    }
    const LaunchOptions& o = s.options;
    Log::setVerbose(o.verbose);
    if (!o.headless && !s.desktop) {
        std::fprintf(stderr,
                     "kipra-bendera: this build has no desktop backend; run it with --headless "
                     "(for example: kipra-bendera --headless -e 'wait 1' -e dump -e quit).\n");
        return 2;
    }

    int sink = -1;
    std::vector<Driver::Command> script;
    if (o.headless) {
        // stdout carries the event stream, one flushed line per event, so a program at the other
        // end of a pipe sees each event as it happens. Log lines are events too.
        Log::setEchoToStderr(false);
        sink = EventStream::addSink([](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
        if (!o.scriptFile.empty() && o.scriptFile != "-") {
            // A folder opens as a stream but fails at its first read; it is refused by name.
            struct stat info {};
            const bool folder = ::stat(o.scriptFile.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            std::ifstream in;
            if (!folder) in.open(o.scriptFile);
            if (folder || !in) {
                std::fprintf(stderr, "kipra-bendera: --script names %s, %s.\n", o.scriptFile.c_str(),
                             folder ? "which is a folder, not a file" : std::strerror(errno));
                EventStream::removeSink(sink);
                return 2;
            }
            bool loaded = false;
            try {
                loaded = loadScript(in, "script " + o.scriptFile, script);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "kipra-bendera: cannot read the script %s (%s).\n", o.scriptFile.c_str(),
                             e.what());
            }
            if (!loaded) {
                EventStream::removeSink(sink);
                return 2;
            }
        }
        std::vector<Driver::Command> extra;
        if (!loadScript(o.commands, "-e", extra)) {
            EventStream::removeSink(sink);
            return 2;
        }
        // -e commands run after the script file; with --script - they run before standard input.
        if (o.scriptFile == "-")
            script.insert(script.begin(), extra.begin(), extra.end());
        else
            script.insert(script.end(), extra.begin(), extra.end());
    } else if (const char* path = std::getenv("KB_EVENT_FILE"); path && *path) {
        // The window's events (scenes entered, sounds, web views) for a program watching a real
        // window from outside, e.g. the memory monkey: one flushed line each, as the driver prints.
        if (std::FILE* f = std::fopen(path, "w")) {
            sink = EventStream::addSink([f](const std::string& line) {
                std::fwrite(line.data(), 1, line.size(), f);
                std::fputc('\n', f);
                std::fflush(f);
            });
        } else {
            std::fprintf(stderr, "kipra-bendera: KB_EVENT_FILE names %s, which cannot be written (%s).\n", path,
                         std::strerror(errno));
        }
    }

    AssetPaths::setRoot(o.assetsDir.empty() ? AssetPaths::root() : o.assetsDir);
    View::setWindowSize(o.window);
    for (auto& hook : s.hooks) hook(o);

    // Before the window's library starts, which would otherwise take these signals itself.
    ExitPaths::catchSignals();
    auto r = std::make_shared<Run>();
    r->makeApp = std::move(makeApp);
    r->script = std::move(script);
    r->sink = sink;
    if (o.headless) {
        auto h = std::make_unique<HeadlessBackend>(o.window);
        r->headless = h.get();
        r->backend = std::move(h);
    } else {
        r->backend = s.desktop(o);
        // The factory has said in one sentence why it could not start (and named --headless).
        if (!r->backend) return 1;
    }
    Director::setBackend(r->backend.get());
    next(r, &prepare);
    // Without a step runner the run is over here; with one it goes on in the host's tasks.
    return r->over ? r->code : 0;
}

}  // namespace eng
