#pragma once
// What every real player shares: the id table, the limit, the finish notifications and the
// "sound" events of the event stream. A backend only starts, stops, pauses and caches files
// through the hooks below, and reports a sound that ended by itself with finished().
// The game plays from the main thread, but the host pauses and resumes from a thread of its own
// (it acts at once, while the app goes to the background): every operation takes the player's
// lock, and the hooks run under it. Notifications run after the lock is let go.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayer.h"

namespace eng {

class AudioPlayerBase : public AudioPlayer {
  public:
    int play(const std::string& path, bool loop = false, float volume = 1.0f, bool music = false) final;
    void stop(int id) final;
    void stopAll() final;
    void pause(int id) final;
    void resume(int id) final;
    void pauseAll() final;
    void resumeAll() final;
    void setVolume(int id, float volume) final;
    float volume(int id) const final;
    bool isPlaying(int id) const final;
    bool isPaused(int id) const final;
    std::vector<int> playingIds() const final;
    void setVoice(int id, bool voice) final;
    bool isVoice(int id) const final;
    void setFinishCallback(int id, FinishCallback callback) final;
    bool preload(const std::string& path) final;
    void uncache(const std::string& path) final;
    void uncacheAll() final;
    void setMaxSounds(int count) final;
    int maxSounds() const final;
    void end() final;

    static constexpr int kDefaultMaxSounds = 32;

  protected:
    struct Sound {
        int id = kInvalidId;
        std::string path;  // as handed to play()
        std::string file;  // resolved
        bool loop = false;
        float volume = 1.0f;
        bool music = false;
        bool paused = false;
        bool voice = false;
        FinishCallback onFinish;
    };

    // Hooks, all on the main thread. A false return carries one sentence in `error`; the base
    // logs it and refuses the sound.
    virtual bool startSound(const Sound& sound, std::string& error) = 0;
    virtual void stopSound(const Sound& sound) = 0;
    virtual void pauseSound(const Sound& sound) = 0;
    virtual void resumeSound(const Sound& sound) = 0;
    virtual void volumeChanged(const Sound& sound) = 0;
    virtual void voiceChanged(const Sound& sound) { (void)sound; }
    virtual bool loadFile(const std::string& file, std::string& error) = 0;
    virtual void unloadFile(const std::string& file) = 0;
    // Every sound is stopped already when these run.
    virtual void unloadAll() = 0;
    virtual void shutdown() = 0;  // release the device (after unloadAll)
    virtual void limitChanged(int count) { (void)count; }

    // The backend saw the sound end by itself: emits "finish", forgets the id, then runs the
    // id's notification (so inside it the id is no longer playing). Unknown ids are ignored:
    // a stopped sound's late notice from the audio thread lands here too.
    void finished(int id);
    const Sound* find(int id) const;

    // Recursive: stopAll and pauseAll go through stop and pause.
    mutable std::recursive_mutex mutex_;

  private:
    static int nextId();

    std::map<int, Sound> sounds_;  // ids grow, so map order is start order
    int max_ = kDefaultMaxSounds;
};

}  // namespace eng
