// The mixer player on SDL's dummy audio driver: real time, real decoding, no sound card.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "../audio/OggFixture.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/sdl/SdlAudioPlayer.h"

namespace {

using eng::AudioPlayer;
using Clock = std::chrono::steady_clock;

// Runs the real player against a real tone file. A finished sound's notice travels through
// MainQueue, which nothing drains here except pumpUntil, so a test hears no callback unless it
// pumps.
class SdlAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        // The variable has to be in place before open() brings SDL audio up; the last argument, 1,
        // replaces any value already set.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::MainQueue::reset();
        eng::Log::clear();
        eng::Log::setEchoToStderr(false);
        player = std::make_unique<eng::SdlAudioPlayer>();
        std::string error;
        // A fatal failure here makes gtest skip the test body, while TearDown still runs.
        ASSERT_TRUE(player->open(error)) << error;
        tone = files.tone("tone.ogg", 0.3);
        ASSERT_FALSE(tone.empty()) << "sox could not make a test tone";
    }
    void TearDown() override {
        // The player goes first, so notices it has queued are dropped by the reset below instead
        // of running later, when the test locals their callbacks captured by reference are gone.
        player.reset();
        eng::MainQueue::reset();
        eng::Log::setEchoToStderr(true);
    }
    // The main loop's part: drain the queue until `done` or a deadline.
    template <class F>
    void pumpUntil(F done, double seconds) {
        // A timeout returns quietly, so callers must check the result themselves. A predicate that
        // is always false turns this into a fixed wait.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < end) {
            eng::MainQueue::drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    testing_audio::OggFixture files;
    std::string tone;
    std::unique_ptr<eng::SdlAudioPlayer> player;
};

TEST_F(SdlAudio, FinishArrivesOnTheMainThreadAfterTheSoundRanOut) {
    // Taken before play, so the measured time cannot be shorter than the playback. The tone lasts
    // 0.3 s and the bound below is 0.25 s, which leaves 0.05 s of slack.
    const auto started = Clock::now();
    const int id = player->play(tone);
    ASSERT_GT(id, 0);
    EXPECT_GE(player->channelOf(id), 0);
    int calls = 0;
    std::thread::id where;
    double after = 0;
    player->setFinishCallback(id, [&](int i, const std::string& p) {
        ++calls;
        where = std::this_thread::get_id();
        after = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_EQ(i, id);
        EXPECT_EQ(p, tone);
    });
    pumpUntil([&] { return calls > 0; }, 5.0);
    // Fatal, because after a timeout calls is 0 and the thread id and time below were never filled
    // in.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_GE(after, 0.25);  // the mixer really played it, it was not dropped at once
    EXPECT_FALSE(player->isPlaying(id));
    EXPECT_EQ(player->channelOf(id), -1);
}

TEST_F(SdlAudio, StoppedAndLoopedSoundsSendNoNotice) {
    int calls = 0;
    const int once = player->play(tone);
    const int looped = player->play(tone, true, 0.5f);
    ASSERT_GT(once, 0);
    ASSERT_GT(looped, 0);
    player->setFinishCallback(once, [&](int, const std::string&) { ++calls; });
    player->setFinishCallback(looped, [&](int, const std::string&) { ++calls; });
    player->stop(once);
    // Long enough for both sounds to give themselves away: in 0.8 s the 0.3 s tone would have
    // ended once if not stopped, and the looped one passes its end twice.
    pumpUntil([] { return false; }, 0.8);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(player->isPlaying(looped));
    EXPECT_FLOAT_EQ(player->volume(looped), 0.5f);
    // A channel freed by stop is reused and the new sound's notice is its own.
    const int next = player->play(tone);
    int nextCalls = 0;
    // Only a notice carrying the new id counts; one with the old id leaves nextCalls at 0 and the
    // wait runs into its deadline.
    player->setFinishCallback(next, [&](int i, const std::string&) { nextCalls += (i == next); });
    pumpUntil([&] { return nextCalls > 0; }, 5.0);
    EXPECT_EQ(nextCalls, 1);
    EXPECT_EQ(calls, 0);
}

TEST_F(SdlAudio, LimitBadFilesAndUncache) {
    player->setMaxSounds(3);
    std::set<int> ids;
    // Looped, so none of the three can end and free a place before the fourth is tried. Ids go
    // into a set, so repeated ids would shrink it below 3.
    for (int i = 0; i < 3; ++i) ids.insert(player->play(tone, true));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(player->play(tone), AudioPlayer::kInvalidId);
    player->uncache(tone);  // stops the three, which play that file
    EXPECT_TRUE(player->playingIds().empty());

    // Two different failures: a path with no file behind it, and a file that exists but holds 2000
    // bytes that are not Ogg.
    const std::string bad[] = {files.dir() + "/missing.ogg", files.raw("junk.ogg", std::string(2000, 'x'))};
    for (const auto& f : bad) {
        eng::Log::clear();
        EXPECT_EQ(player->play(f), AudioPlayer::kInvalidId) << f;
        // The log is cleared for each file, so this demands exactly one line per failure, neither
        // silence nor a repeat.
        EXPECT_EQ(eng::Log::lines().size(), 1u) << f;
    }
    EXPECT_TRUE(player->preload(tone));
    EXPECT_NEAR(player->duration(tone), 0.3, 0.001);
}

TEST_F(SdlAudio, BackgroundTrackStreamsAndASecondOneIsMixed) {
    const int music = player->play(tone, false, 0.8f, true);
    ASSERT_GT(music, 0);
    EXPECT_EQ(player->streamingId(), music);
    // A streamed track has no mixer channel, so -1 here does not mean it has ended.
    EXPECT_EQ(player->channelOf(music), -1);
    const int second = player->play(tone, true, 1.0f, true);  // the stream is taken
    ASSERT_GT(second, 0);
    EXPECT_GE(player->channelOf(second), 0);
    player->stop(second);

    int calls = 0;
    player->setFinishCallback(music, [&](int i, const std::string&) { calls += (i == music); });
    pumpUntil([&] { return calls > 0; }, 5.0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(player->isPlaying(music));
    EXPECT_EQ(player->streamingId(), 0);

    // A stopped or paused track never reports an end of its own.
    const int looped = player->play(tone, true, 1.0f, true);
    const int paused = player->play(tone, false, 1.0f);
    ASSERT_EQ(player->streamingId(), looped);
    int late = 0;
    player->setFinishCallback(looped, [&](int, const std::string&) { ++late; });
    player->setFinishCallback(paused, [&](int, const std::string&) { ++late; });
    player->pause(paused);
    // Waits past the 0.3 s length of both sounds; the 0.2 s wait after stop then gives a notice
    // caused by stopping time to show up.
    pumpUntil([] { return false; }, 0.7);
    player->stop(looped);
    pumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(player->streamingId(), 0);
    EXPECT_TRUE(player->isPaused(paused));
    player->resume(paused);
    pumpUntil([&] { return late > 0; }, 5.0);
    // Both callbacks share this counter, so 1 means the resumed sound reported once and the
    // stopped loop stayed silent.
    EXPECT_EQ(late, 1);
}

// A run through many sounds (every country's name said once) keeps only a budget of them
// decoded: the oldest unplayed go, while a sound still playing (or paused) and a preloaded one
// stay whatever the budget. Decoded sounds used to stay until the end of the run.
TEST_F(SdlAudio, DecodedSoundsNobodyPlaysStayWithinTheBudget) {
    const std::string kept = files.tone("preloaded.ogg", 0.3);
    ASSERT_TRUE(player->preload(kept));
    const int looped = player->play(files.tone("looped.ogg", 0.3), true);
    ASSERT_GT(looped, 0);
    const size_t one = player->chunkBytes() / 2;  // every tone here decodes to the same size
    ASSERT_GT(one, 0u);
    // Room for two unplayed tones besides the preloaded and the playing one.
    player->setChunkBudget(2 * one);
    std::vector<std::string> names;
    size_t most = 0;
    for (int i = 0; i < 8; ++i) {
        names.push_back(files.tone("name" + std::to_string(i) + ".ogg", 0.3));
        int done = 0;
        const int id = player->play(names.back());
        ASSERT_GT(id, 0) << i;
        // The preloaded, the looped, the one now playing and two unplayed.
        most = std::max(most, player->chunkBytes());
        EXPECT_LE(player->chunkCount(), 5u) << i;
        player->setFinishCallback(id, [&](int, const std::string&) { ++done; });
        pumpUntil([&] { return done > 0; }, 5.0);
        ASSERT_EQ(done, 1) << i;
    }
    EXPECT_LE(most, 5 * one);
    EXPECT_TRUE(player->isPlaying(looped));
    // A sound let go decodes again when it is played again.
    const int again = player->play(names.front());
    EXPECT_GT(again, 0);
    EXPECT_GE(player->channelOf(again), 0);
    player->stop(again);
    // Nothing evicted the preloaded one: it plays without decoding (its chunk is still counted).
    const size_t before = player->chunkCount();
    const int pre = player->play(kept);
    EXPECT_GT(pre, 0);
    EXPECT_LE(player->chunkCount(), before);
}

}  // namespace
