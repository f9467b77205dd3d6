/*
 * Checks the engine's base services: the event stream's line format, the log's destinations, the
 * main queue's order and the virtual clock's sleepers. All four keep static state shared by the
 * whole process, so tests reset what they use before starting. Log lines also pass through the
 * event stream, which is why the log tests record it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

using namespace eng;

TEST(EventStream, LinesCarryTimeThenEventThenFieldsInOrder) {
    EventStream::reset();
    std::vector<std::string> lines;
    EventStream::addSink([&](const std::string& l) { lines.push_back(l); });
    EventStream::setTime(1.0 / 60.0 * 90);  // 1.5 s after 90 frames, with binary noise
    EventStream::emit("sound", Json{{"op", "play"}, {"id", 1}});
    ASSERT_EQ(lines.size(), 1u);
    // The whole line is compared as text, so field order and the rounding of the time to 1.5 both
    // count.
    EXPECT_EQ(lines[0], R"({"t":1.5,"ev":"sound","op":"play","id":1})");
    EventStream::reset();
}

TEST(EventStream, InvalidUtf8DoesNotThrow) {
    EventStream::reset();
    std::string got;
    EventStream::addSink([&](const std::string& l) { got = l; });
    // The byte 0xff never occurs in valid UTF-8, and a strict JSON writer would throw on it. Just
    // the readable part is checked, which leaves open what replaces the bad byte.
    EventStream::emit("log", Json{{"text", std::string("bad \xff byte")}});
    EXPECT_NE(got.find("bad"), std::string::npos);
    EventStream::reset();
}

TEST(Log, GoesToTheStreamAndIsReadBack) {
    EventStream::reset();
    EventStream::startRecording();
    Log::setEchoToStderr(false);
    Log::clear();
    Log::print("HILANG %s\n", "gfx/x.png");
    EXPECT_TRUE(Log::contains("HILANG gfx/x.png"));
    auto logs = EventStream::recorded("log");
    ASSERT_EQ(logs.size(), 1u);
    // The newline given to print is not part of the recorded text.
    EXPECT_EQ(logs[0]["text"], "HILANG gfx/x.png");
    Log::setEchoToStderr(true);
    EventStream::reset();
}

// Routine lines stay off the terminal unless verbose; warnings always reach it; both go to the
// stream, the kept lines and the log file.
TEST(Log, RoutineLinesReachTheTerminalOnlyWhenVerboseAndEveryLineTheFile) {
    const std::string file = ::testing::TempDir() + "kb_log_tiers.log";
    eng::Log::clear();
    eng::EventStream::reset();
    eng::EventStream::startRecording();
    ASSERT_TRUE(eng::Log::setFile(file));
    struct Case {
        bool verbose;
        bool routine;
        bool onTerminal;
    };
    // Of the four combinations, only a routine line without verbose stays off the terminal.
    const Case cases[] = {
        {false, true, false}, {false, false, true}, {true, true, true}, {true, false, true}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string text = "line " + std::to_string(++n);
        eng::Log::setVerbose(c.verbose);
        ::testing::internal::CaptureStderr();
        if (c.routine)
            eng::Log::info("%s", text.c_str());
        else
            eng::Log::print("%s", text.c_str());
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Compares the complete captured output, so extra text on the terminal counts as a
        // mismatch too.
        EXPECT_EQ(err == text + "\n", c.onTerminal) << text << ": " << err;
        EXPECT_TRUE(eng::Log::contains(text));
    }
    eng::Log::setVerbose(false);
    EXPECT_EQ(eng::Log::filePath(), file);
    // An empty name closes the file, which also makes its contents complete for reading below.
    ASSERT_TRUE(eng::Log::setFile(""));
    EXPECT_EQ(eng::Log::filePath(), "");
    eng::Log::print("after the file closed");
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "line 1\nline 2\nline 3\nline 4\n");
    // Four lines from the cases plus the one printed after closing, which the file must lack but
    // the stream still gets.
    EXPECT_EQ(eng::EventStream::recorded("log").size(), 5u);
    // A new file starts empty: it holds the last run only.
    ASSERT_TRUE(eng::Log::setFile(file));
    // Verbose is off again here, so this also shows a routine line reaching the file without it.
    eng::Log::info("next run");
    ASSERT_TRUE(eng::Log::setFile(""));
    std::ifstream again(file);
    std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(second, "next run\n");
    std::remove(file.c_str());
    eng::EventStream::reset();
    eng::Log::clear();
}

TEST(MainQueue, RunsInPostingOrderAndDefersTasksPostedWhileDraining) {
    MainQueue::reset();
    std::vector<int> order;
    MainQueue::post([&] {
        order.push_back(1);
        // Posted while the first drain is running, so it waits for the next one; a task that keeps
        // posting itself therefore cannot trap a drain.
        MainQueue::post([&] { order.push_back(3); });
    });
    MainQueue::post([&] { order.push_back(2); });
    // drain() returns how many tasks it ran, here the two posted beforehand.
    EXPECT_EQ(MainQueue::drain(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(MainQueue::drain(), 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Clock, SleeperWakesOnlyWhenVirtualTimeReachesItsDeadline) {
    Clock::reset();
    std::atomic<bool> woke{false};
    std::thread t([&] {
        Clock::sleepFor(25.0);
        woke = true;
    });
    while (Clock::sleepers() == 0) std::this_thread::yield();
    // 1440 steps make 24 virtual seconds, one short of the deadline. The real 20 ms pause that
    // follows gives a wrongly woken thread time to set the flag.
    for (int i = 0; i < 60 * 24; ++i) Clock::advance(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load());
    // 61 steps and not 60, so that rounding in the summed steps cannot leave the clock just below
    // 25 and the join waiting forever.
    for (int i = 0; i < 61; ++i) Clock::advance(1.0 / 60.0);
    t.join();
    EXPECT_TRUE(woke.load());
}

TEST(Clock, ShutdownReleasesSleepers) {
    Clock::reset();
    // Starts as true, so the false expected at the end must have come from sleepFor, which reports
    // that way a sleep cut short by shutdown.
    std::atomic<bool> result{true};
    std::thread t([&] { result = Clock::sleepFor(1000.0); });
    while (Clock::sleepers() == 0) std::this_thread::yield();
    Clock::shutdown();
    t.join();
    EXPECT_FALSE(result.load());
    // Clears the shutdown so that it does not carry over into later users of the shared clock.
    Clock::reset();
}
