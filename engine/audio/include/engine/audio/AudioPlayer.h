#pragma once
// The sound interface every backend offers the game: start a file with loop and volume and get
// an id, then stop, pause, resume or change the volume of that id; a finish notification per id
// (delivered on the main thread, only when the sound ends by itself); preload and uncache by
// path; a limit of sounds playing at once. The active player is chosen with Audio::setPlayer.
//
// Ids are positive and never reused while the process lives, so a stale id held by a scene can
// never stop somebody else's sound. Every failure is soft: an operation on an unknown id does
// nothing, play() of a missing or unreadable file (or beyond the limit) returns kInvalidId.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AudioPlayer {
  public:
    static constexpr int kInvalidId = -1;
    // id and the path as it was handed to play().
    using FinishCallback = std::function<void(int id, const std::string& path)>;

    virtual ~AudioPlayer() = default;
    virtual const char* name() const = 0;

    // `path` is resolved through Audio::resolve. `music` only marks the sound in the event stream
    // (the audio manager's background track); it is mixed like every other sound.
    virtual int play(const std::string& path, bool loop = false, float volume = 1.0f, bool music = false) = 0;
    // Ends the sound without a finish notification.
    virtual void stop(int id) = 0;
    virtual void stopAll() = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Volume 0..1 (clamped).
    virtual void setVolume(int id, float volume) = 0;
    // 0 for an unknown id.
    virtual float volume(int id) const = 0;
    // Started and not yet finished or stopped (a paused sound is still playing).
    virtual bool isPlaying(int id) const = 0;
    virtual bool isPaused(int id) const = 0;
    // Ids playing now, oldest first.
    virtual std::vector<int> playingIds() const = 0;
    // Marks a sound as a voice: while any voice plays, the music steps back so that it is
    // heard (MusicDucker), and comes back once the voices are done. Unknown ids are ignored.
    virtual void setVoice(int id, bool voice) = 0;
    virtual bool isVoice(int id) const = 0;
    // Replaces the id's notification; ignored for an unknown id.
    virtual void setFinishCallback(int id, FinishCallback callback) = 0;

    // Reads the file ahead so that play() starts without delay; false when it cannot be read.
    virtual bool preload(const std::string& path) = 0;
    // Drops the cached file; sounds still playing it are stopped first.
    virtual void uncache(const std::string& path) = 0;
    virtual void uncacheAll() = 0;

    // Sounds playing (or paused) at once; a play() beyond it is refused. At least 1.
    virtual void setMaxSounds(int count) = 0;
    virtual int maxSounds() const = 0;
    // Length of the file in seconds; 0 when it cannot be read.
    virtual double duration(const std::string& path) = 0;

    // Stops everything and releases the device and the cache. A later play() opens it again.
    virtual void end() = 0;
};

}  // namespace eng
