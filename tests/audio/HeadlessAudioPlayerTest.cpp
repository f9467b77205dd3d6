/*
 * Drives the headless audio player on a simulated clock and checks when sounds end, which notices
 * fire, and what is logged or written to the event stream. Simulated time passes only in frame(),
 * so a half-second sound is tested without waiting for it. The fixture resets the engine's shared
 * clock, main queue, event stream, log and audio before each test, and gets its sound files from
 * OggFixture. Since an end is noticed on a frame, checks of observed times allow for frame
 * lateness, while finishTime() is compared almost exactly. One test forks children and another
 * adds a real second thread.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <set>
#include <thread>

#include "NoFreeDescriptors.h"
#include "OggFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/HeadlessAudioPlayer.h"
#include "engine/audio/OggInfo.h"
#include "engine/base/Clock.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

namespace {

using eng::AudioPlayer;
using eng::Json;
constexpr double kFrame = 1.0 / 60.0;

class HeadlessAudio : public ::testing::Test {
  protected:
    // Must stay repeatable within one test: the pause test calls it again for each case to put the
    // clock back to zero. Recording starts after the audio reset, so nothing the reset does can
    // enter a test's recording. On a repeat call the tone is not made again, because the file
    // already exists.
    void SetUp() override {
        eng::Clock::reset();
        eng::MainQueue::reset();
        eng::EventStream::reset();
        eng::Log::clear();
        eng::Log::setEchoToStderr(false);
        eng::Audio::reset();
        eng::EventStream::startRecording();
        half = files.tone("half.ogg", 0.5);
        ASSERT_FALSE(half.empty()) << "sox could not make a test tone (is sox installed?)";
    }
    void TearDown() override {
        eng::Audio::reset();
        eng::EventStream::reset();
        eng::Log::setEchoToStderr(true);
    }
    // One frame as the director runs it: the clock moves, then the main queue drains.
    void frame() {
        // The stream gets the new clock time before the queue drains, so events written by drained
        // work carry this frame's time and not the previous one's.
        eng::Clock::advance(kFrame);
        eng::EventStream::setTime(eng::Clock::now());
        eng::MainQueue::drain();
    }
    void runFor(double seconds) {
        // Rounds to whole frames, so 0.45 s is 27 frames; truncating could lose a frame when the
        // division lands just under a whole number.
        const long n = std::lround(seconds / kFrame);
        for (long i = 0; i < n; ++i) frame();
    }
    // Runs frames until `id` finished (or `limit` seconds); returns the clock time it was seen.
    double finishSeen(int id, double limit) {
        double seen = -1;
        player().setFinishCallback(id, [&](int, const std::string&) { seen = eng::Clock::now(); });
        for (long i = 0; seen < 0 && i < std::lround(limit / kFrame); ++i) frame();
        return seen;
    }
    // Asked for anew on each call, so no reference to the player is kept across
    // eng::Audio::reset().
    AudioPlayer& player() { return eng::Audio::player(); }

    // Deletes its folder when the fixture object is destroyed, which is after TearDown has reset
    // the audio, so the files outlast the sounds playing them.
    testing_audio::OggFixture files;
    std::string half;
};

TEST_F(HeadlessAudio, HeaderDurationOfGeneratedTone) {
    double s = 0;
    std::string error;
    ASSERT_TRUE(eng::OggInfo::duration(half, s, error)) << error;
    EXPECT_NEAR(s, 0.5, 0.001);
    // At 22050 samples a second this length is 49612.5 samples, so it cannot be met exactly; half
    // a sample is about 0.00002 s, well inside the tolerance.
    const std::string longer = files.tone("long.ogg", 2.25);
    EXPECT_NEAR(player().duration(longer), 2.25, 0.001);
}

TEST_F(HeadlessAudio, HalfSecondSoundFinishesAtHalfSecondAndLeavesPlayingSet) {
    int calls = 0;
    int seenId = 0;
    std::string seenPath;
    double seenAt = -1;
    const int id = player().play(half, false, 1.0f);
    ASSERT_GT(id, 0);
    player().setFinishCallback(id, [&](int i, const std::string& p) {
        ++calls;
        seenId = i;
        seenPath = p;
        seenAt = eng::Clock::now();
        EXPECT_FALSE(player().isPlaying(i));  // already out of the set inside the notice
    });
    EXPECT_TRUE(player().isPlaying(id));
    runFor(0.45);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(player().playingIds(), std::vector<int>{id});
    // Goes on to about 0.95 s, well past the end, so a second notice for the same sound would show
    // in the count.
    runFor(0.5);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seenId, id);
    EXPECT_EQ(seenPath, half);
    EXPECT_GE(seenAt, 0.5 - 1e-6);
    EXPECT_LE(seenAt, 0.5 + kFrame + 1e-6);
    EXPECT_TRUE(player().playingIds().empty());
    auto fin = eng::EventStream::recorded("sound");
    auto it = std::find_if(fin.begin(), fin.end(), [](const Json& e) { return e["op"] == "finish"; });
    ASSERT_NE(it, fin.end());
    EXPECT_EQ((*it)["id"], id);
    EXPECT_NEAR((*it)["t"].get<double>(), 0.5, kFrame + 1e-6);
}

TEST_F(HeadlessAudio, PauseAndResumeShiftTheFinishTime) {
    struct Case {
        double pauseAt, resumeAt, expectedEnd;
    };
    // Expected end is the resume time plus what was left to play: paused at 0.2, the sound has 0.3
    // s left, so resuming at 0.5 ends it at 0.8. Pausing at 0.0 keeps the whole half second,
    // giving 1.5.
    const Case cases[] = {{0.2, 0.5, 0.8}, {0.0, 1.0, 1.5}, {0.4, 0.45, 0.55}};
    for (const Case& c : cases) {
        SetUp();
        const int id = player().play(half);
        ASSERT_GT(id, 0);
        double seen = -1;
        player().setFinishCallback(id, [&](int, const std::string&) { seen = eng::Clock::now(); });
        runFor(c.pauseAt);
        player().pause(id);
        EXPECT_TRUE(player().isPaused(id));
        // A paused sound has no finish time, shown as a negative value. The cast to a reference
        // throws if the player is of another type, which fails the test instead of reading through
        // a null pointer.
        EXPECT_LT(dynamic_cast<eng::HeadlessAudioPlayer&>(player()).finishTime(id), 0);
        runFor(c.resumeAt - c.pauseAt);
        EXPECT_LT(seen, 0) << "finished while paused, pause at " << c.pauseAt;
        player().resume(id);
        EXPECT_NEAR(dynamic_cast<eng::HeadlessAudioPlayer&>(player()).finishTime(id), c.expectedEnd, 1e-6);
        // The 200 frames, about 3.3 s, only bound the wait; if no notice comes, seen stays -1 and
        // the next check fails.
        for (int i = 0; seen < 0 && i < 200; ++i) frame();
        EXPECT_GE(seen, c.expectedEnd - 1e-6) << "pause at " << c.pauseAt;
        EXPECT_LE(seen, c.expectedEnd + kFrame + 1e-6) << "pause at " << c.pauseAt;
    }
}

TEST_F(HeadlessAudio, LimitRefusesTheSixteenthSoundWhenFifteen) {
    player().setMaxSounds(15);
    std::set<int> ids;
    // A set drops duplicates, so a size of 15 also proves that the ids differ.
    for (int i = 0; i < 15; ++i) ids.insert(player().play(half, true));
    EXPECT_EQ(ids.size(), 15u);
    EXPECT_EQ(ids.count(AudioPlayer::kInvalidId), 0u);
    eng::Log::clear();
    EXPECT_EQ(player().play(half), AudioPlayer::kInvalidId);
    EXPECT_EQ(eng::Log::lines().size(), 1u);
    EXPECT_EQ(player().playingIds().size(), 15u);
    // A place frees up when one ends, and a paused one still holds its place.
    player().pause(*ids.begin());
    EXPECT_EQ(player().play(half), AudioPlayer::kInvalidId);
    // Stops the newest sound, so the check below that the next id is larger also shows that a
    // freed id is not handed out again.
    player().stop(*ids.rbegin());
    const int again = player().play(half);
    EXPECT_GT(again, *ids.rbegin());
}

TEST_F(HeadlessAudio, StopAndLoopNeverNotify) {
    int calls = 0;
    const int once = player().play(half);
    const int looped = player().play(half, true);
    player().setFinishCallback(once, [&](int, const std::string&) { ++calls; });
    player().setFinishCallback(looped, [&](int, const std::string&) { ++calls; });
    runFor(0.2);
    player().stop(once);
    EXPECT_FALSE(player().isPlaying(once));
    // Long enough for the looped half second to come round about six times without a notice, and
    // for the stopped sound's original end to pass.
    runFor(3.0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(player().isPlaying(looped));
    player().stop(looped);
    EXPECT_TRUE(player().playingIds().empty());
    // Stopping twice or an id that never existed is harmless and silent.
    eng::EventStream::clearRecorded();
    player().stop(looped);
    player().stop(123456);
    player().pause(-1);
    EXPECT_TRUE(eng::EventStream::recorded("sound").empty());
}

TEST_F(HeadlessAudio, ChainedSoundStartedInsideANoticeFinishesOnItsOwnTime) {
    double second = -1;
    const int first = player().play(half);
    player().setFinishCallback(first, [&](int, const std::string&) {
        // Plays from inside the notice, so the player must accept calls back into itself there.
        // The second sound starts when the first is noticed, up to a frame late, and its own end
        // may add another frame, hence the two frames allowed below.
        const int next = player().play(half);
        player().setFinishCallback(next, [&](int, const std::string&) { second = eng::Clock::now(); });
    });
    runFor(1.2);
    EXPECT_GE(second, 1.0 - 1e-6);
    EXPECT_LE(second, 1.0 + 2 * kFrame + 1e-6);
}

TEST_F(HeadlessAudio, BadFilesGiveInvalidIdAndOneLogLine) {
    const std::string cases[] = {
        files.dir() + "/missing.ogg",
        files.raw("empty.ogg", ""),
        files.raw("garbage.ogg", std::string(4096, '\x5a')),
        files.raw("truncated.ogg", "OggS\0\x02\0\0\0\0\0\0\0\0"),
        "",
    };
    for (const std::string& path : cases) {
        eng::Log::clear();
        eng::EventStream::clearRecorded();
        EXPECT_EQ(player().play(path), AudioPlayer::kInvalidId) << path;
        EXPECT_EQ(eng::Log::lines().size(), 1u) << path;
        auto ev = eng::EventStream::recorded("sound");
        ASSERT_EQ(ev.size(), 1u) << path;
        EXPECT_EQ(ev[0]["id"], -1);
        // Asked after the log and event counts are checked, so whatever this call may log does not
        // affect them.
        EXPECT_EQ(player().duration(path), 0.0);
    }
    EXPECT_TRUE(player().playingIds().empty());
}

// A sound that cannot be opened says why as the system gives it: a missing file, or a process
// out of file descriptors (in a child, whose limit does not reach the suite), never the one
// for the other.
TEST_F(HeadlessAudio, ASoundThatCannotBeOpenedSaysWhy) {
    struct Case {
        std::string file;
        bool noDescriptors;
        const char* why;
    };
    const Case cases[] = {
        {files.dir() + "/missing.ogg", false, "No such file or directory"},
        {half, true, "Too many open files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it never returns into the test framework or runs the
        // fixture's cleanup, which would delete the folder the parent still uses. Status 0 means
        // the open failed for the expected reason, 3 anything else.
        if (child == 0) {
            if (c.noDescriptors) takeEveryFreeDescriptor();
            double seconds = 0;
            std::string error;
            const bool ok = eng::OggInfo::duration(c.file, seconds, error);
            ::_exit(!ok && error.find(c.why) != std::string::npos ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST_F(HeadlessAudio, EveryOperationIsInTheEventStream) {
    const int music = player().play(half, true, 0.3f, true);
    const int fx = player().play(half, false, 2.0f);
    player().pause(fx);
    player().resume(fx);
    player().setVolume(music, 0.25f);
    player().stop(music);
    player().preload(half);
    player().uncache(half);  // also stops fx, which plays that file
    std::vector<std::string> ops;
    for (const Json& e : eng::EventStream::recorded("sound")) ops.push_back(e["op"]);
    // The second "stop" comes from uncache ending fx, and is written before the "uncache" event
    // itself.
    const std::vector<std::string> want = {"play", "play",    "pause", "resume", "volume",
                                           "stop", "preload", "stop",  "uncache"};
    EXPECT_EQ(ops, want);
    auto ev = eng::EventStream::recorded("sound");
    ASSERT_EQ(ev.size(), want.size());
    EXPECT_EQ(ev[0]["path"], half);
    EXPECT_EQ(ev[0]["id"], music);
    EXPECT_EQ(ev[0]["loop"], true);
    // 0.3f widened to double is off by about 1.2e-8, more than this tolerance, so the stream must
    // write the short decimal value and not the raw widened float.
    EXPECT_NEAR(ev[0]["volume"].get<double>(), 0.3, 1e-9);
    EXPECT_EQ(ev[0]["music"], true);
    EXPECT_FALSE(ev[1].contains("music"));
    EXPECT_EQ(ev[1]["volume"].dump(), "1");  // clamped, and printed like the stream's other whole numbers
    EXPECT_EQ(ev[4]["volume"], 0.25);
    EXPECT_EQ(ev[4]["music"], true);
    EXPECT_EQ(ev[7]["id"], fx);
    EXPECT_FALSE(player().isPlaying(fx));
}

TEST_F(HeadlessAudio, VolumeIsClampedAndReadBack) {
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-0.2f, 0.0f}, {1.5f, 1.0f}, {NAN, 0.0f}};
    const int id = player().play(half, true);
    for (auto [in, out] : cases) {
        player().setVolume(id, in);
        EXPECT_FLOAT_EQ(player().volume(id), out) << in;
    }
    // An id that was never given out reads as silent.
    EXPECT_EQ(player().volume(id + 1000), 0.0f);
}

TEST_F(HeadlessAudio, PauseAllAndResumeAllKeepRelativeTimes) {
    const int a = player().play(half);
    const int b = player().play(files.tone("one.ogg", 1.0));
    runFor(0.25);
    player().pauseAll();
    runFor(1.0);
    EXPECT_TRUE(player().isPlaying(a));
    EXPECT_TRUE(player().isPlaying(b));
    player().resumeAll();
    auto& h = dynamic_cast<eng::HeadlessAudioPlayer&>(player());
    // Resumed at 1.25 with 0.25 s left, the first sound ends at 1.5; the one-second tone has 0.75
    // s left and ends at 2.0.
    EXPECT_NEAR(h.finishTime(a), 1.5, 1e-6);
    EXPECT_NEAR(h.finishTime(b), 2.0, 1e-6);
}

TEST_F(HeadlessAudio, EndStopsEverythingAndIdsKeepGrowing) {
    const int a = player().play(half, true);
    player().end();
    EXPECT_FALSE(player().isPlaying(a));
    // Ids must keep growing even across a reset, so an id held from before cannot name a later
    // sound.
    eng::Audio::reset();
    const int b = eng::Audio::player().play(half);
    EXPECT_GT(b, a);
}

// The host pauses and resumes from a thread of its own while the game keeps playing, stopping
// and finishing sounds on the main thread. Nothing may be lost or double-counted: every sound
// either finishes once or is stopped, and the playing set is consistent at the end. (The
// thread-sanitizer build runs this too.)
TEST_F(HeadlessAudio, HostThreadPausingWhileTheGamePlaysKeepsThePlayerConsistent) {
    player().setMaxSounds(15);
    const std::string tick = files.tone("tick.ogg", 0.05);
    std::atomic<bool> done{false};
    std::atomic<int> hostRounds{0};
    std::thread host([&] {
        while (!done.load()) {
            player().pauseAll();
            // The list is a snapshot: a sound may end or be stopped on the main thread before it
            // is asked about, and isPaused must cope with that.
            for (int id : player().playingIds()) (void)player().isPaused(id);
            player().resumeAll();
            hostRounds.fetch_add(1);
        }
    });
    // Plain ints suffice because only the main thread touches them; the notices arrive while it
    // runs frames.
    int finishes = 0, started = 0, stopped = 0;
    for (int i = 0; i < 600; ++i) {
        const int id = player().play(tick);
        // Sounds the host holds paused keep their places, so play may be refused at the limit;
        // refused ones are not counted as started.
        if (id != AudioPlayer::kInvalidId) {
            ++started;
            player().setFinishCallback(id, [&](int, const std::string&) { ++finishes; });
            if (i % 7 == 0) {
                // Stopped before any further frame runs, so this sound should give no notice and
                // is counted once, as stopped.
                player().stop(id);
                ++stopped;
            }
        }
        frame();
    }
    // Let the host get a word in even on a slow machine, then stop it and let everything end.
    while (hostRounds.load() < 50) std::this_thread::yield();
    done = true;
    host.join();
    player().resumeAll();
    // Sixty frames, far more than the three a 0.05 s tick needs.
    runFor(1.0);
    EXPECT_TRUE(player().playingIds().empty());
    EXPECT_EQ(finishes + stopped, started);
}

}  // namespace
