// The mix's output stage on its own: the limiter on the summed samples and the music's ducking
// gain, fed with synthetic signals (no device, no files).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/MixLimiter.h"
#include "engine/audio/MusicDucker.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// `count` sines of `amplitude` each, summed, `seconds` long, mono.
std::vector<float> sines(int count, float amplitude, double seconds, double freq = 440.0) {
    std::vector<float> out(size_t(seconds * kRate));
    for (size_t i = 0; i < out.size(); ++i) {
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += amplitude * std::sin(2 * kPi * freq * (1.0 + 0.013 * k) * double(i) / kRate + k);
        out[i] = float(sum);
    }
    return out;
}

float peak(const std::vector<float>& v, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < v.size(); ++i) p = std::fmax(p, std::fabs(v[i]));
    return p;
}

// In buffers of `buffer` frames, as the mixer hands them over.
void run(eng::MixLimiter& limiter, std::vector<float>& v, int buffer = 512, int channels = 1) {
    const size_t frames = v.size() / size_t(channels);
    for (size_t at = 0; at < frames; at += size_t(buffer))
        limiter.process(v.data() + at * size_t(channels),
                        int(std::min<size_t>(size_t(buffer), frames - at)));
}

struct LimitCase {
    const char* what;
    int sounds;
    float amplitude;
};

class LimiterCases : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimiterCases, TheSumStaysUnderTheCeilingAndLoudStaysLoud) {
    const LimitCase c = GetParam();
    eng::MixLimiter limiter(kRate, 1);
    std::vector<float> v = sines(c.sounds, c.amplitude, 1.0);
    const float in = peak(v);
    run(limiter, v);
    EXPECT_LE(peak(v), limiter.ceiling() + 1e-6f) << c.what;
    // limited, not muted: the loudest part reaches the ceiling again
    EXPECT_GE(peak(v, v.size() / 2), 0.95f * std::fmin(in, limiter.ceiling())) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Mixes, LimiterCases,
                         ::testing::Values(LimitCase{"fifteen sounds at full scale", 15, 1.0f},
                                           LimitCase{"two sounds a little over", 2, 0.5f},
                                           LimitCase{"one sound at full scale", 1, 1.0f},
                                           LimitCase{"fifteen quiet sounds that add up", 15, 0.1f}));

TEST(MixLimiter, UnderTheCeilingTheSignalOnlyComesLater) {
    eng::MixLimiter limiter(kRate, 2);
    std::vector<float> in(2 * 4000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.8f * float(std::sin(double(i) * 0.01));
    std::vector<float> out = in;
    run(limiter, out, 333, 2);
    const size_t late = size_t(limiter.latencyFrames()) * 2;
    for (size_t i = late; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - late]) << i;
    EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(MixLimiter, ALoneSpikeIsCaughtAndTheGainComesBack) {
    eng::MixLimiter limiter(kRate, 1);
    std::vector<float> v(kRate, 0.3f);
    v[1000] = 4.0f;  // one sample far over
    run(limiter, v);
    EXPECT_LE(peak(v), limiter.ceiling() + 1e-6f);
    // the frames around the spike are lowered (smoothly, not one sample alone)
    const size_t out = 1000 + size_t(limiter.latencyFrames());
    EXPECT_LT(v[out - 5], 0.3f);
    // and half a second later the gain is back near one
    EXPECT_NEAR(v.back(), 0.3f, 0.003f);
}

TEST(MusicDucker, StepsBackWhileAVoicePlaysAndReturnsAfter) {
    eng::MusicDucker d;
    EXPECT_EQ(d.gain(), 1.0f);
    const double buffer = 512.0 / kRate;
    double t = 0;
    auto runFor = [&](double seconds, bool voice) {
        for (double end = t + seconds; t < end; t += buffer) d.advance(buffer, voice);
    };
    runFor(0.05, true);
    EXPECT_LT(d.levelDb(), -2.0f);  // on its way down
    EXPECT_GT(d.levelDb(), -10.0f);  // a fade, not a jump
    runFor(0.15, true);
    EXPECT_FLOAT_EQ(d.levelDb(), eng::MusicDucker::kDepthDb);
    EXPECT_NEAR(d.gain(), std::pow(10.0f, -0.5f), 1e-4f);
    runFor(2.0, true);  // as long as the voice lasts
    EXPECT_FLOAT_EQ(d.levelDb(), eng::MusicDucker::kDepthDb);
    runFor(0.3, false);  // a short gap between prompt and name stays down
    EXPECT_FLOAT_EQ(d.levelDb(), eng::MusicDucker::kDepthDb);
    runFor(0.35, false);
    EXPECT_GT(d.levelDb(), -10.0f);
    EXPECT_LT(d.levelDb(), 0.0f);  // coming back up, smoothly
    runFor(0.5, false);
    EXPECT_EQ(d.gain(), 1.0f);
}

}  // namespace
