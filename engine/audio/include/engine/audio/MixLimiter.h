#pragma once
// The last stage of the mix: a look-ahead peak limiter on the summed output, so that however
// many sounds play at once nothing reaches full scale. Below its ceiling it passes the signal
// unchanged (gain exactly 1, only delayed by the look-ahead); above it the gain falls smoothly
// over the look-ahead before the loud frame leaves, and rises back over the release time.
// A last per-frame check makes the ceiling hold even where the smooth gain comes too late.
//
// Real-time safe: process() allocates nothing and takes no lock. Float samples, interleaved.
#include <cstdint>
#include <vector>

namespace eng {

class MixLimiter {
  public:
    static constexpr float kCeilingDb = -1.0f;
    static constexpr double kLookAheadSeconds = 0.0015;
    static constexpr double kReleaseSeconds = 0.08;

    MixLimiter(int rate, int channels, float ceilingDb = kCeilingDb);

    // Limits `frames` frames of `channels` interleaved samples in place.
    void process(float* samples, int frames);
    // Back to unity gain and an empty delay (a new stream starts).
    void reset();

    float ceiling() const { return ceiling_; }
    // The gain applied to the last frame that left (1 when nothing was limited).
    float gain() const { return applied_; }
    // How many frames later a frame leaves than it came in.
    int latencyFrames() const { return lookAhead_ + 1; }

  private:
    int channels_;
    int lookAhead_;
    float ceiling_;
    float attack_;   // per-frame smoothing toward a lower gain
    float release_;  // per-frame smoothing toward a higher gain
    float gain_ = 1.0f;
    float applied_ = 1.0f;
    // Delay line of look-ahead + 1 frames, and each frame's own required gain.
    std::vector<float> delay_;
    std::vector<float> need_;
    int pos_ = 0;
    // Monotonic queue over the required gains in the window (frame numbers, ascending values).
    std::vector<int64_t> queueFrame_;
    std::vector<float> queueNeed_;
    int qHead_ = 0;
    int qSize_ = 0;
    int64_t frame_ = 0;
};

}  // namespace eng
