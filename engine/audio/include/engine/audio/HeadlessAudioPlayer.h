#pragma once
// Sound that only keeps time, on the engine's clock: a sound lasts as long as its OGG file says
// (read from the Vorbis header, nothing is decoded), pausing holds its remaining time, and its
// finish notification arrives at the start of the first frame at or after its end. Every
// operation shows in the event stream. Used by the headless backend, by tests, and by the
// desktop when no audio device can be opened.
//
// The time check rides on the main-thread queue: while a timed sound plays, one tick task is
// kept posted, so it runs at step 1 of every frame, after the clock moved.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioPlayerBase.h"

namespace eng {

class HeadlessAudioPlayer : public AudioPlayerBase {
  public:
    HeadlessAudioPlayer();
    ~HeadlessAudioPlayer() override;
    const char* name() const override { return "headless"; }
    double duration(const std::string& path) override;

    // Finishes every sound whose time has come (the queued tick calls it; tests may too).
    void tick();
    // Clock time at which the id will end by itself; negative when it never will (looped,
    // paused or unknown).
    double finishTime(int id) const;

  protected:
    bool startSound(const Sound& sound, std::string& error) override;
    void stopSound(const Sound& sound) override;
    void pauseSound(const Sound& sound) override;
    void resumeSound(const Sound& sound) override;
    void volumeChanged(const Sound&) override {}
    bool loadFile(const std::string& file, std::string& error) override;
    void unloadFile(const std::string& file) override;
    void unloadAll() override { lengths_.clear(); }
    void shutdown() override {}

  private:
    struct Timing {
        double endAt = 0;      // while running
        double remaining = 0;  // while paused
    };
    bool length(const std::string& file, double& seconds, std::string& error);
    void armTick();

    std::map<int, Timing> timing_;
    std::map<std::string, double> lengths_;  // the "cache": file -> seconds
    std::shared_ptr<int> alive_;             // queued ticks outliving the player do nothing
    bool tickQueued_ = false;
};

}  // namespace eng
