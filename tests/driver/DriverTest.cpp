/*
 * Checks how script lines become driver commands, how argument lists become launch options, and
 * what running them does to the clock, the scene tree and the event stream. The two parse suites
 * call static functions and need no fixture. The fixture tests start a probe scene, send lines
 * through the driver on a headless backend, and then judge the outcome by the recorded events and
 * the clock, which are shared static state. The closing tests go through the launcher's main
 * instead, with a small application of their own, and look at the exit code and the captured
 * standard output.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "DriverFixture.h"
#include "ProbeScenes.h"
#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/core/KeyCode.h"
#include "engine/headless/Driver.h"
#include "engine/headless/LaunchOptions.h"
#include "engine/headless/Launcher.h"
#include "engine/headless/SceneDump.h"

using namespace eng;

// A table first checks which lines are accepted, then a few accepted lines are parsed again to
// check the fields they fill in.
TEST(DriverParse, GoodAndBadLines) {
    struct Case {
        const char* line;
        bool ok;
        // Set for lines that are valid but hold no command, which here are the empty line and the
        // comment. It is compared only when the line is accepted, so its value in the rejected
        // rows is not used.
        bool skip;
    };
    // The rejected rows cover unknown words, missing, extra or non-numeric arguments, and waits
    // that are negative, not a number or as large as 1e9. Key names are case-sensitive: "key tab"
    // passes and "key Tab" does not. Coordinates may be negative, as in "up 1.5 -2".
    const Case cases[] = {
        {"wait 1", true, false},
        {"  wait 0.25  ", true, false},
        {"tap 512 384", true, false},
        {"down 1 2", true, false},
        {"up 1.5 -2", true, false},
        {"key back", true, false},
        {"key left", true, false},
        {"key right", true, false},
        {"key up", true, false},
        {"key down", true, false},
        {"key tab", true, false},
        {"key shift-tab", true, false},
        {"key enter", true, false},
        {"key space", true, false},
        {"dump", true, false},
        {"quit", true, false},
        {"screenshot out.png", true, false},
        {"background", true, false},
        {" foreground ", true, false},
        {"", true, true},
        {"# a comment", true, true},
        {"wiat 1", false, false},
        {"wait", false, false},
        {"wait -1", false, false},
        {"wait abc", false, false},
        {"wait 1 2", false, false},
        {"wait nan", false, false},
        {"tap 1", false, false},
        {"tap x y", false, false},
        {"key menu", false, false},
        {"key Tab", false, false},
        {"key shift", false, false},
        {"key", false, false},
        {"key tab tab", false, false},
        {"dump now", false, false},
        {"screenshot", false, false},
        {"wait 1e9", false, false},
        {"background now", false, false},
        {"foreground 1", false, false},
        {"backgrounds", false, false},
    };
    for (const Case& c : cases) {
        Driver::Command cmd;
        bool skip = false;
        std::string error;
        EXPECT_EQ(Driver::parse(c.line, cmd, skip, error), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(skip, c.skip) << c.line;
        } else {
            // The error string is new for each row, so text found here can only come from this
            // parse.
            EXPECT_FALSE(error.empty()) << c.line;
        }
    }
    Driver::Command cmd;
    bool skip = false;
    std::string error;
    ASSERT_TRUE(Driver::parse("tap 100.5 -3", cmd, skip, error));
    EXPECT_EQ(cmd.op, Driver::Command::Op::Tap);
    EXPECT_FLOAT_EQ(cmd.x, 100.5f);
    EXPECT_FLOAT_EQ(cmd.y, -3);
    ASSERT_TRUE(Driver::parse("background", cmd, skip, error));
    EXPECT_EQ(cmd.op, Driver::Command::Op::Background);
    ASSERT_TRUE(Driver::parse("foreground", cmd, skip, error));
    EXPECT_EQ(cmd.op, Driver::Command::Op::Foreground);
    // Ties each key word of the script language to its engine key code, so adding a key means a
    // row here as well as one in the table above.
    const std::pair<const char*, int> keys[] = {{"key back", kKeyBack},          {"key left", kKeyLeft},
                                                {"key right", kKeyRight},        {"key up", kKeyUp},
                                                {"key down", kKeyDown},          {"key tab", kKeyTab},
                                                {"key shift-tab", kKeyShiftTab}, {"key enter", kKeyEnter},
                                                {"key space", kKeySpace}};
    for (const auto& [line, code] : keys) {
        ASSERT_TRUE(Driver::parse(line, cmd, skip, error)) << line;
        EXPECT_EQ(cmd.op, Driver::Command::Op::Key) << line;
        EXPECT_EQ(cmd.key, code) << line;
    }
    // The message is compared word for word, so rewording it in the parser has to be matched here.
    EXPECT_FALSE(Driver::parse("background now", cmd, skip, error));
    EXPECT_EQ(error, "\"background\" takes 0 arguments");
}

// One argument list carries the options together, which also shows that they do not disturb each
// other. The repeated ones, -e and --set, must keep their order.
TEST(LaunchOptionsParse, CommonOptions) {
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(LaunchOptions::parse(
        {"--headless", "--script", "-",          "-e",       "wait 1",   "-e",
         "quit",       "--seed",   "42",         "--window", "1280x720", "--fullscreen",
         "--data-dir", "/tmp/d",   "--assets",   "/tmp/a",   "--set",    "content.base=http://127.0.0.1:1/",
         "--set",      "k=",       "--jvm-host", "host.jar", "--lang",   "en",       "--mixer"},
        o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptFile, "-");
    EXPECT_EQ(o.commands, (std::vector<std::string>{"wait 1", "quit"}));
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.window, Size(1280, 720));
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0].first, "content.base");
    EXPECT_EQ(o.settings[0].second, "http://127.0.0.1:1/");
    // "k=" is a valid setting with an empty value, whereas "novalue", with no equals sign, is
    // refused below.
    EXPECT_EQ(o.settings[1].second, "");
    EXPECT_EQ(o.jvmHostClasspath, "host.jar");
    EXPECT_EQ(o.lang, "en");
    EXPECT_TRUE(o.mixer);
    // The same object is parsed into again, so the mixer flag set by the long list must go back to
    // false when the option is absent.
    ASSERT_TRUE(LaunchOptions::parse({"--headless"}, o, error));
    EXPECT_FALSE(o.mixer);

    // Each list must fail on its own. 99999999999 is beyond the largest unsigned 32-bit number,
    // 4294967295, "0x10" has a zero width, and "-e" ends the list without its command.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--seed", "-1"},
                                                                              {"--seed", "99999999999"},
                                                                              {"--window", "1280"},
                                                                              {"--window", "0x10"},
                                                                              {"--set", "novalue"},
                                                                              {"--lang", "French"},
                                                                              {"--lang", "e"},
                                                                              {"--lang", "en_US"},
                                                                              {"--bogus"},
                                                                              {"-e"}}) {
        EXPECT_FALSE(LaunchOptions::parse(bad, o, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}

class DriverTest : public DriverFixture {
  protected:
    void SetUp() override {
        // The base set-up must come first: it resets the director, which would discard a scene
        // started before it, and it starts the recording that the tests read.
        DriverFixture::SetUp();
        Director::runFirstScene(SceneProbe::scene());
    }
};

// The two commands leave three events at the end of the stream: ok for the wait, the dump itself,
// then ok for the dump. The acknowledgement therefore follows a command's own output. Indexing
// from the back ignores whatever the scene start recorded.
TEST_F(DriverTest, EveryCommandEndsWithOkNamingIt) {
    EXPECT_TRUE(run("wait 0.5"));
    EXPECT_TRUE(run("dump"));
    const auto all = EventStream::recorded();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 3]["ev"], "ok");
    EXPECT_EQ(all[all.size() - 3]["cmd"], "wait 0.5");
    EXPECT_EQ(all[all.size() - 2]["ev"], "dump");
    EXPECT_EQ(all.back()["cmd"], "dump");
    EXPECT_NEAR(Clock::now(), 0.5, 1e-9);
}

TEST_F(DriverTest, DumpDescribesTheRunningTree) {
    run("wait 1");
    run("dump");
    const auto dumps = EventStream::recorded("dump");
    ASSERT_EQ(dumps.size(), 1u);
    const Json& d = dumps[0];
    EXPECT_EQ(d["scene"], "SceneProbe");
    ASSERT_EQ(d["nodes"].size(), 1u);
    const Json& layer = d["nodes"][0];
    EXPECT_EQ(layer["class"], "SceneProbe");
    EXPECT_EQ(layer["tag"], 1);
    const Json& group = layer["children"][0];
    EXPECT_EQ(group["class"], "ButtonGroup");
    EXPECT_EQ(group["z"], 1);
    const Json& button = group["children"][0];
    EXPECT_EQ(button["class"], "ImageButton");
    EXPECT_EQ(button["x"], 60);
    EXPECT_EQ(button["y"], 700);
    EXPECT_EQ(button["sx"], 1);
    // The box is left, bottom, width and height around a centred node: 60 - 40 = 20 and 700 - 40 =
    // 660 for an 80 by 80 button.
    EXPECT_EQ(button["box"], Json::array({20, 660, 80, 80}));
    EXPECT_EQ(button["visible"], true);
    EXPECT_EQ(button["opacity"], 255);
    for (const char* key : {"name", "rotation", "children"}) EXPECT_TRUE(button.contains(key)) << key;
    ASSERT_EQ(button["children"].size(), 2u);
    EXPECT_EQ(button["children"][0]["class"], "Sprite");
    EXPECT_EQ(button["children"][1]["visible"], false);  // the pressed image waits
}

TEST_F(DriverTest, TheDumpMarksTheFocusedNodeOnlyWhileTheFocusShows) {
    // Walks the tree depth first and lists each focused node as its class and box. The lambda
    // receives itself as a parameter because a lambda has no name to call itself by. The key is
    // expected to be present only on a focused node, and then to be true.
    auto focusedIn = [](const Json& nodes, auto& self) -> std::vector<std::string> {
        std::vector<std::string> out;
        for (const Json& n : nodes) {
            if (n.contains("focused")) {
                EXPECT_EQ(n["focused"], true);
                out.push_back(n["class"].get<std::string>() + " " + n["box"].dump());
            }
            for (const std::string& s : self(n["children"], self)) out.push_back(s);
        }
        return out;
    };
    run("wait 1");
    run("dump");
    run("key tab");
    EXPECT_EQ(EventStream::recorded().back()["cmd"], "key tab");
    run("dump");
    // The point lies outside the button, whose box ends at x = 100, so the focus goes away because
    // of the tap itself and not because the button was pressed.
    run("tap 900 100");
    run("dump");
    const auto dumps = EventStream::recorded("dump");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE(focusedIn(dumps[0]["nodes"], focusedIn).empty());
    EXPECT_EQ(focusedIn(dumps[1]["nodes"], focusedIn),
              std::vector<std::string>{"ImageButton [20.0,660.0,80.0,80.0]"});
    EXPECT_TRUE(focusedIn(dumps[2]["nodes"], focusedIn).empty());  // a tap hides it
}

// No renderer is set in this test. The command then returns false and leaves one error event that
// names it, in place of the usual ok.
TEST_F(DriverTest, ScreenshotWithoutARendererIsAnErrorWithAMessage) {
    EXPECT_FALSE(run("screenshot /tmp/never.png"));
    const auto errors = EventStream::recorded("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["cmd"], "screenshot /tmp/never.png");
    EXPECT_NE(errors[0]["message"].get<std::string>().find("renderer"), std::string::npos);
    EXPECT_TRUE(EventStream::recorded("ok").empty());
}

TEST_F(DriverTest, ScreenshotHandsTheCurrentFrameToTheRenderer) {
    size_t items = 0;
    std::string file;
    // The callback's return value becomes the command's result, so the window size is checked
    // through it: any size but 1024 by 768 would make the run below return false.
    Launcher::setScreenshotRenderer(
        [&](const DrawList& list, Size window, const std::string& f, std::string&) {
            items = list.size();
            file = f;
            return window == Size(1024, 768);
        });
    run("wait 1");
    EXPECT_TRUE(run("screenshot shot.png"));
    EXPECT_EQ(file, "shot.png");
    EXPECT_EQ(items, 1u);  // the back button's normal image
    // On failure the renderer explains itself through its last argument, and that text must reach
    // the message of the error event.
    Launcher::setScreenshotRenderer([](const DrawList&, Size, const std::string&, std::string& e) {
        e = "disk full";
        return false;
    });
    EXPECT_FALSE(run("screenshot shot.png"));
    EXPECT_NE(EventStream::recorded("error").back()["message"].get<std::string>().find("disk full"),
              std::string::npos);
}

// The empty line and the comment are passed over, and quit ends the stream with result 0 before
// the last wait.
TEST_F(DriverTest, StreamModeRunsLineByLineAndStopsAtAMalformedOne) {
    std::istringstream good("wait 0.1\n\n# skip\ndump\nquit\nwait 5\n");
    EXPECT_EQ(driver.runStream(good), 0);
    EXPECT_TRUE(driver.quitRequested());
    EXPECT_NEAR(Clock::now(), 0.1, 1e-9);  // nothing after quit ran

    // The first driver has already been asked to quit, so the second stream gets a new one. The
    // clock is shared and runs on: 0.1 from the first stream plus 0.1 before the malformed line
    // gives 0.2. Result 2 marks a malformed line, and the event carries its number.
    Driver fresh(backend);
    std::istringstream bad("wait 0.1\nbogus 1\nwait 5\n");
    EXPECT_EQ(fresh.runStream(bad), 2);
    const auto errors = EventStream::recorded("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["line"], 2);
    EXPECT_NEAR(Clock::now(), 0.2, 1e-9);
}

TEST_F(DriverTest, TheProgramEndingStopsTheScript) {
    // Ends the program from inside the scene, half a second into a ten-second wait. The wait must
    // stop there and the dump after it must not run, yet the result is still 0.
    Director::runningScene()->scheduleOnce([](float) { Director::end(); }, 0.5f, "end");
    std::vector<Driver::Command> cmds(2);
    cmds[0].op = Driver::Command::Op::Wait;
    cmds[0].seconds = 10;
    cmds[0].text = "wait 10";
    cmds[1].op = Driver::Command::Op::Dump;
    cmds[1].text = "dump";
    EXPECT_EQ(driver.runAll(cmds), 0);
    EXPECT_NEAR(Clock::now(), 0.5, 0.02);
    EXPECT_TRUE(EventStream::recorded("dump").empty());
}

// Without --headless the launcher must return a non-zero code and print exactly one line, which
// mentions that option. The factory yields a null application.
TEST_F(DriverTest, WithoutHeadlessOrADesktopBackendTheLauncherRefusesClearly) {
    char prog[] = "kipra-bendera";
    char* argv[] = {prog, nullptr};
    testing::internal::CaptureStderr();
    const int code = Launcher::main(1, argv, [] { return std::unique_ptr<Application>(); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("--headless"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

namespace {
// Stands in for the game: it notes the seed it sees at start and, if told to succeed, runs the
// probe scene. When told to fail it returns false and leaves the director without a scene.
class RecordingApp : public Application {
  public:
    explicit RecordingApp(bool ok) : ok_(ok) {}
    bool onStart() override {
        startedWithSeed = Launcher::options().seed.value_or(0);
        if (ok_) Director::runFirstScene(SceneProbe::scene());
        return ok_;
    }
    // Static because the launcher creates the application through the factory, so a test has no
    // instance to ask. It holds 0 if the application started without a seed option.
    static inline uint32_t startedWithSeed = 0;

  private:
    bool ok_;
};

// Runs the launcher's main as if from a command line and returns its exit code, with standard
// output handed back on request. The arguments are taken by value because argv needs writable
// characters, and they stay alive until the call is over.
int launch(std::vector<std::string> args, bool appOk, std::string* out = nullptr) {
    std::vector<char*> argv;
    static char prog[] = "kipra-bendera";
    argv.push_back(prog);
    // The reference matters: a loop copy would die at the end of each pass and leave its pointer
    // dangling in argv.
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = Launcher::main(int(argv.size()), argv.data(),
                                    [appOk] { return std::make_unique<RecordingApp>(appOk); });
    const std::string o = testing::internal::GetCapturedStdout();
    // Fetching the text also ends the capture, so the call is needed even though its result is
    // dropped.
    testing::internal::GetCapturedStderr();
    if (out) *out = o;
    return code;
}
}  // namespace

TEST_F(DriverTest, LauncherRunsHooksBeforeTheAppAndReportsTheEnd) {
    // The fixture has already started a scene, and the application is about to run its own as the
    // first one.
    Director::reset();
    std::vector<std::string> order;
    Launcher::addOptionsHook(
        [&](const LaunchOptions& o) { order.push_back("hook seed " + std::to_string(*o.seed)); });
    std::string out;
    EXPECT_EQ(launch({"--headless", "--seed", "7", "-e", "wait 0.5", "-e", "dump"}, true, &out), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"hook seed 7"}));
    EXPECT_EQ(RecordingApp::startedWithSeed, 7u);
    std::istringstream lines(out);
    std::vector<std::string> evs;
    for (std::string l; std::getline(lines, l);) {
        // With exceptions turned off, text that is not JSON comes back as a discarded value, so a
        // stray line on standard output fails the test with that line shown.
        Json j = Json::parse(l, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << l;
        evs.push_back(j["ev"]);
    }
    // Each ok belongs to the command before it: the wait gives one, and the dump gives its event
    // and then another. The script has no quit, so exit comes from running out of commands.
    EXPECT_EQ(evs, (std::vector<std::string>{"scene", "ok", "dump", "ok", "exit"}));
}

TEST_F(DriverTest, LauncherFailsWhenTheApplicationDoesNotStart) {
    Director::reset();
    EXPECT_EQ(launch({"--headless", "-e", "wait 1"}, false), 1);
}

// A command that fails while running does not stop the script, unlike a malformed line in a
// stream. The failure is remembered and shows in the exit code, although the later wait succeeds.
TEST_F(DriverTest, AFailedCommandMakesTheExitCodeOne) {
    Director::reset();
    std::string out;
    EXPECT_EQ(launch({"--headless", "-e", "screenshot x.png", "-e", "wait 0.1"}, true, &out), 1);
    EXPECT_NE(out.find("\"ev\":\"error\""), std::string::npos);
    EXPECT_NE(out.find("\"cmd\":\"wait 0.1\""), std::string::npos);  // the script went on
}
