/*
 * Keeps the music's level in decibels, moves it along the ramps with each time step and converts
 * it to a linear factor on request.
 */
#include "engine/audio/MusicDucker.h"

#include <cmath>

namespace eng {

float MusicDucker::advance(double seconds, bool voicePlaying) {
    if (!(seconds > 0.0)) return gain();
    if (voicePlaying) {
        quiet_ = 0.0;
        db_ = float(std::fmax(double(kDepthDb), db_ + double(kDepthDb) * seconds / kDownSeconds));
    } else {
        // Hold first, then rise with whatever is left of this step.
        const double held = std::fmin(seconds, std::fmax(0.0, kHoldSeconds - quiet_));
        // After a full dip, one quiet step of 0.5 s holds for 0.4 s and rises for 0.1 s: from -10
        // to -8 dB.
        quiet_ += seconds;
        const double rising = seconds - held;
        db_ = float(std::fmin(0.0, db_ - double(kDepthDb) * rising / kUpSeconds));
    }
    return gain();
}

float MusicDucker::gain() const {
    return db_ >= 0.0f ? 1.0f : std::pow(10.0f, db_ / 20.0f);
}

}  // namespace eng
