/*
 * Gives callers a complete AudioPlayer where no sound is wanted. Since play() hands out no valid
 * id, there is never a sound to track, so the queries have fixed answers and the only state is the
 * sound limit.
 */
#pragma once
// No sound at all: every play() is refused with kInvalidId, everything else does nothing.
#include "engine/audio/AudioPlayer.h"

namespace eng {

class NullAudioPlayer : public AudioPlayer {
  public:
    const char* name() const override { return "null"; }
    int play(const std::string&, bool, float, bool) override { return kInvalidId; }
    void stop(int) override {}
    void stopAll() override {}
    void pause(int) override {}
    void resume(int) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void setVolume(int, float) override {}
    float volume(int) const override { return 0.0f; }
    bool isPlaying(int) const override { return false; }
    bool isPaused(int) const override { return false; }
    std::vector<int> playingIds() const override { return {}; }
    void setVoice(int, bool) override {}
    bool isVoice(int) const override { return false; }
    // The callback is dropped without being called, so code that waits for a sound to finish must
    // check the id play() returned first.
    void setFinishCallback(int, FinishCallback) override {}
    bool preload(const std::string&) override { return false; }
    void uncache(const std::string&) override {}
    void uncacheAll() override {}
    // The limit is kept only so that maxSounds() can report it; 0 or a negative count is stored as
    // 1.
    void setMaxSounds(int count) override { max_ = count < 1 ? 1 : count; }
    int maxSounds() const override { return max_; }
    double duration(const std::string&) override { return 0.0; }
    void end() override {}

  private:
    int max_ = 32;
};

}  // namespace eng
