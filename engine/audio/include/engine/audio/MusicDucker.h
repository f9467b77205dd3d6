#pragma once
// How far the music steps back so that a voice is heard: while any voice plays the music's gain
// falls by kDepthDb over kDownSeconds; once the last voice has ended (and kHoldSeconds have
// passed, so a prompt and the name right after it share one dip) it rises back over
// kUpSeconds. The ramps are straight lines in decibels. Time comes from the caller (the mixer
// counts the frames it mixed), so the ducker reads no clock.
namespace eng {

class MusicDucker {
  public:
    static constexpr float kDepthDb = -10.0f;
    static constexpr double kDownSeconds = 0.15;
    static constexpr double kUpSeconds = 0.5;
    static constexpr double kHoldSeconds = 0.4;

    // Moves the gain on by `seconds`, in which a voice played or not; returns the new gain.
    float advance(double seconds, bool voicePlaying);
    // Linear gain for the music now (1 when no voice played lately).
    float gain() const;
    float levelDb() const { return db_; }
    void reset() { db_ = 0.0f, quiet_ = kHoldSeconds; }

  private:
    float db_ = 0.0f;
    double quiet_ = kHoldSeconds;  // seconds since the last voice ended
};

}  // namespace eng
