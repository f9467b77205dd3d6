#include "engine/audio/MixLimiter.h"

#include <cassert>
#include <algorithm>
#include <cmath>

namespace eng {

MixLimiter::MixLimiter(int rate, int channels, float ceilingDb)
    : channels_(channels), ceiling_(std::pow(10.0f, ceilingDb / 20.0f)) {
    assert(rate > 0 && channels > 0);
    lookAhead_ = static_cast<int>(std::lround(kLookAheadSeconds * rate));
    if (lookAhead_ < 1) lookAhead_ = 1;
    // Most of the way down within the look-ahead; the per-frame check covers the rest.
    attack_ = 1.0f - std::exp(-4.0f / float(lookAhead_));
    release_ = 1.0f - float(std::exp(-1.0 / (kReleaseSeconds * rate)));
    const size_t window = size_t(lookAhead_) + 1;
    delay_.assign(window * size_t(channels_), 0.0f);
    need_.assign(window, 1.0f);
    queueFrame_.assign(window, 0);
    queueNeed_.assign(window, 1.0f);
}

void MixLimiter::reset() {
    std::fill(delay_.begin(), delay_.end(), 0.0f);
    std::fill(need_.begin(), need_.end(), 1.0f);
    gain_ = applied_ = 1.0f;
    pos_ = qHead_ = qSize_ = 0;
    frame_ = 0;
}

void MixLimiter::process(float* samples, int frames) {
    const int window = lookAhead_ + 1;
    for (int f = 0; f < frames; ++f, ++frame_) {
        float* in = samples + size_t(f) * size_t(channels_);
        float peak = 0.0f;
        for (int c = 0; c < channels_; ++c) peak = std::fmax(peak, std::fabs(in[c]));
        const float need = peak > ceiling_ ? ceiling_ / peak : 1.0f;

        // The window's smallest required gain: drop larger ones from the back, the frame that
        // left the window from the front.
        while (qSize_ > 0) {
            const int back = (qHead_ + qSize_ - 1) % window;
            if (queueNeed_[size_t(back)] < need) break;
            --qSize_;
        }
        const int slot = (qHead_ + qSize_) % window;
        queueFrame_[size_t(slot)] = frame_;
        queueNeed_[size_t(slot)] = need;
        ++qSize_;
        if (queueFrame_[size_t(qHead_)] <= frame_ - window) {
            qHead_ = (qHead_ + 1) % window;
            --qSize_;
        }
        const float target = queueNeed_[size_t(qHead_)];
        gain_ += (target - gain_) * (target < gain_ ? attack_ : release_);

        // Swap the incoming frame with the one that leaves the delay line.
        float* slotSamples = delay_.data() + size_t(pos_) * size_t(channels_);
        const float leavingNeed = need_[size_t(pos_)];
        need_[size_t(pos_)] = need;
        const float g = std::fmin(gain_, leavingNeed);
        for (int c = 0; c < channels_; ++c) {
            const float out = slotSamples[c] * g;
            slotSamples[c] = in[c];
            in[c] = out;
        }
        applied_ = g;
        pos_ = (pos_ + 1) % window;
    }
}

}  // namespace eng
