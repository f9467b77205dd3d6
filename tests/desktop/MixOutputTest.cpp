// The mixer's output as a listener gets it, recorded through SDL's disk audio driver (faster
// than real time): the music steps back while a voice plays, and however many sounds play at
// once the output stays under full scale.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "../audio/OggFixture.h"
#include "engine/audio/MixLimiter.h"
#include "engine/audio/MusicDucker.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"
#include "engine/sdl/SdlAudioPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = eng::SdlAudioPlayer::kMixRate;
constexpr double kPi = 3.14159265358979323846;

// Fixture shared by both test groups. A test makes its sound files, calls open(), plays and waits
// with pumpUntil() or recordUntil(), then takes the samples from finish(). Time in these tests is
// seconds of recorded sound, read from the size of the output file, because the disk driver runs
// faster than the wall clock.
class RecordedMix : public ::testing::Test {
  protected:
    void SetUp() override {
        out = files.dir() + "/mix.raw";
        // SDL reads these variables when audio is opened, so they have to be in place before
        // open() creates the player.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "4", 1);  // ms per 23 ms buffer
        eng::MainQueue::reset();
        eng::Log::setEchoToStderr(false);
    }
    // The recording starts here: make the test's files first.
    void open() {
        player = std::make_unique<eng::SdlAudioPlayer>();
        std::string error;
        ASSERT_TRUE(player->open(error)) << error;
    }
    void TearDown() override {
        player.reset();
        eng::MainQueue::reset();
        eng::Log::setEchoToStderr(true);
        // The environment outlives the fixture, so later tests in this process get the dummy
        // driver and not the disk one.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Length of the recording so far, from the file's size: one channel, one float a sample. A
    // file that cannot be sized yet counts as 0 seconds, so waiting can begin before it exists.
    double recorded() const {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(out, ec);
        return ec ? 0.0 : double(bytes) / sizeof(float) / kRate;
    }
    template <class F>
    void pumpUntil(F done, double seconds = 20.0) {
        // The limit is wall-clock time, so a stalled recording fails the test instead of hanging
        // it.
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && Clock::now() < end) {
            eng::MainQueue::drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(done()) << "the disk driver stopped recording";
    }
    void recordUntil(double seconds) {
        pumpUntil([&] { return recorded() >= seconds; });
    }
    // Closes the device and reads what it wrote (mono floats).
    std::vector<float> finish() {
        // The player goes first, so the file has stopped growing before it is measured and read.
        player.reset();
        std::ifstream in(out, std::ios::binary);
        std::vector<float> s(size_t(recorded() * kRate));
        in.read(reinterpret_cast<char*>(s.data()), std::streamsize(s.size() * sizeof(float)));
        return s;
    }

    testing_audio::OggFixture files;
    std::string out;
    std::unique_ptr<eng::SdlAudioPlayer> player;
};

// Amplitude of `freq` in a Hann-windowed stretch (Goertzel).
double amplitude(const std::vector<float>& s, size_t from, size_t n, double freq) {
    const double w = 2 * kPi * freq / kRate;
    double s1 = 0, s2 = 0, sumWindow = 0;
    for (size_t i = 0; i < n; ++i) {
        const double win = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n - 1));
        sumWindow += win;
        const double s0 = double(s[from + i]) * win + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push a near-zero power slightly negative, which would make the square root NaN.
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::fmax(power, 0.0)) / sumWindow;
}

// Takes a copy to sort. An even count gives the upper of the two middle values; an empty stretch
// gives 0, which the "was not heard" check then catches for the stretch before the sound.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr double kMusicHz = 220, kVoiceHz = 1000;
// A 20 ms window resolves about 50 Hz, so the tones at 220 and 1000 Hz do not leak noticeably into
// each other's reading.
constexpr size_t kWindow = kRate / 50;  // 20 ms

struct DuckCase {
    const char* what;
    bool voice;
    double expectDb;  // the music while the sound plays, against before it
};

class Ducking : public RecordedMix, public ::testing::WithParamInterface<DuckCase> {};

TEST_P(Ducking, TheMusicWhileTheSoundPlays) {
    const DuckCase c = GetParam();
    const std::string music = files.tone("music.ogg", 9.0, kMusicHz, 0.25);
    const std::string voice = files.tone("voice.ogg", 1.5, kVoiceHz, 0.25);
    ASSERT_FALSE(music.empty() || voice.empty());
    open();
    const int m = player->play(music, true, 0.8f, true);
    ASSERT_GT(m, 0);
    // Leaves a stretch of music alone, from which the level before the sound is taken.
    recordUntil(recorded() + 1.0);
    const int v = player->play(voice);
    ASSERT_GT(v, 0);
    if (c.voice) player->setVoice(v, true);
    EXPECT_EQ(player->isVoice(v), c.voice);
    pumpUntil([&] { return !player->isPlaying(v); });
    // the game's volume of the music is the one it set, whatever the ducking does
    EXPECT_FLOAT_EQ(player->volume(m), 0.8f);
    // Must outlast the hold, the rise and the margin in `back`, or there would be no windows for
    // the level afterwards.
    recordUntil(recorded() + 2.0);
    const std::vector<float> s = finish();

    std::vector<double> mus, voi;
    for (size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        mus.push_back(amplitude(s, at, kWindow, kMusicHz));
        voi.push_back(amplitude(s, at, kWindow, kVoiceHz));
    }
    const double loudest = *std::max_element(voi.begin(), voi.end());
    ASSERT_GT(loudest, 0.1) << "the sound was not heard";
    size_t first = 0, last = 0;
    // Finds the first and last window where the sound exceeds half its loudest level. Index 0
    // means "none yet", which works because the sound starts about a second in. With hits in
    // windows 50 to 124, first stays 50, last ends at 124, and the span is 74 * 0.02 = 1.48 s.
    for (size_t i = 0; i < voi.size(); ++i)
        if (voi[i] > loudest / 2) (first ? last : first) = i, last = i;
    const double span = double(last - first) * kWindow / kRate;
    ASSERT_NEAR(span, 1.5, 0.1);
    auto windows = [&](double fromS, double toS) {
        std::vector<double> v;
        for (size_t i = 0; i < mus.size(); ++i) {
            const double t = double(i) * kWindow / kRate;
            if (t >= fromS && t < toS) v.push_back(mus[i]);
        }
        return v;
    };
    const double start = double(first) * kWindow / kRate, end = double(last) * kWindow / kRate;
    // Stops 0.1 s short of the sound, so no window that overlaps its start is counted.
    const double before = median(windows(start - 0.7, start - 0.1));
    // from a short fade in until the sound ends
    const double during = median(windows(start + eng::MusicDucker::kDownSeconds + 0.1, end - 0.05));
    const double back = eng::MusicDucker::kHoldSeconds + eng::MusicDucker::kUpSeconds + 0.15;
    const double after = median(windows(end + back, 1e9));
    ASSERT_GT(before, 0.1) << "the music was not heard (sound from " << start << " s to " << end << " s of " << double(s.size()) / kRate << " s)";
    // Comparing levels as a ratio cancels the music's own volume and any encoding loss. Half the
    // amplitude would be about -6 dB.
    EXPECT_NEAR(20 * std::log10(during / before), c.expectDb, 1.5) << c.what;
    EXPECT_NEAR(20 * std::log10(after / before), 0.0, 1.0) << c.what << ": the music came back";
}

// The effect is the control case: an ordinary sound must leave the music alone. Test names come
// from the voice flag alone, so another case with the same flag would repeat a name.
INSTANTIATE_TEST_SUITE_P(
    Sounds, Ducking,
    ::testing::Values(DuckCase{"a voice", true, eng::MusicDucker::kDepthDb},
                      DuckCase{"an effect", false, 0.0}),
    [](const auto& info) { return std::string(info.param.voice ? "Voice" : "Effect"); });

struct LimitCase {
    const char* name;
    int sounds;
    double amplitude;
};

class Limiting : public RecordedMix, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limiting, NoSampleReachesFullScale) {
    const LimitCase c = GetParam();
    const std::string tone = files.tone(std::string(c.name) + ".ogg", 1.0, 440, c.amplitude);
    ASSERT_FALSE(tone.empty());
    open();
    // Room for the largest case, so that each play() below can return a valid id.
    player->setMaxSounds(15);
    recordUntil(0.2);
    std::vector<int> ids;
    // Started back to back so the copies of one tone overlap and their peaks add up, as in 2 * 0.6
    // = 1.2.
    for (int i = 0; i < c.sounds; ++i) ids.push_back(player->play(tone));
    for (int id : ids) ASSERT_GT(id, 0);
    pumpUntil([&] { return player->playingIds().empty(); });
    recordUntil(recorded() + 0.2);
    const std::vector<float> s = finish();
    size_t clipped = 0;
    float peak = 0;
    for (float x : s) {
        clipped += std::fabs(x) >= 1.0f;
        peak = std::fmax(peak, std::fabs(x));
    }
    // Decibels to linear amplitude: 0 dB is 1.0, and -6 dB is about 0.5.
    const float ceiling = std::pow(10.0f, eng::MixLimiter::kCeilingDb / 20.0f);
    EXPECT_EQ(clipped, 0u) << c.name;
    EXPECT_LE(peak, ceiling + 1e-4f) << c.name;
    // what stays under the ceiling is left as it is, what goes over is held at it, not muted
    EXPECT_NEAR(peak, std::fmin(ceiling, float(c.amplitude) * float(c.sounds)), 0.05f) << c.name;
}

// The first two cases add up past full scale (15 and 1.2), so their peak should sit at the
// ceiling. The last stays at 0.25, which shows that quiet sound passes unchanged.
INSTANTIATE_TEST_SUITE_P(Mixes, Limiting,
                         ::testing::Values(LimitCase{"FifteenAtFullScale", 15, 1.0},
                                           LimitCase{"TwoAddingUpOver", 2, 0.6},
                                           LimitCase{"OneQuiet", 1, 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
