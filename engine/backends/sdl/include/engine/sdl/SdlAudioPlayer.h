#pragma once
// Sound through SDL2_mixer: each sound is a chunk on a mixer channel (OGG Vorbis decoded once
// and cached by file; chunks no channel plays and nobody preloaded stay within a byte budget,
// the ones played longest ago going first, so a run through every country's name does not keep
// every name decoded), except the background track (play with `music`), which streams from its
// file so that a long track neither stalls the frame that starts it nor sits decoded in memory;
// one track streams at a time, a second one meanwhile is mixed as a chunk.
// The mixer reports a channel that ran out on its audio thread; the
// report is posted to the main queue, so finish notifications run on the main thread at the
// start of a frame. Only one of these exists at a time (the mixer's hook has no user data).
//
// The mix is summed in float samples and ends in the output stage on the audio thread: the music
// steps back while a voice plays (MusicDucker, applied as the music's mixer volume on top of the
// game's own), and the limiter (MixLimiter) keeps the sum of every sound under full scale.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayerBase.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

struct CachedChunk {
    Mix_Chunk* chunk = nullptr;
    size_t bytes = 0;
    unsigned long lastUse = 0;
    bool preloaded = false;  // kept until uncached
};

class SdlAudioPlayer : public AudioPlayerBase {
  public:
    // What the mixer runs at (every shipped sound is mono at this rate) and its buffer.
    static constexpr int kMixRate = 22050;
    static constexpr int kMixFrames = 512;

    // The mixer when an audio device opens; otherwise one log line and a player that only keeps
    // time, so the game's sound bookkeeping still works.
    static std::unique_ptr<AudioPlayer> create();

    SdlAudioPlayer();
    ~SdlAudioPlayer() override;
    const char* name() const override { return "sdl"; }
    double duration(const std::string& path) override;
    // Opens the device now; false (with one sentence) when there is none.
    bool open(std::string& error);
    // Channel the id plays on, -1 when none (tests).
    int channelOf(int id) const;
    // The streamed track's id, 0 when none.
    int streamingId() const { return musicId_; }
    // Decoded bytes the unplayed, unpreloaded chunks may keep (at 22.05 kHz float mono, 8 MB is
    // about 95 s of sound: every effect of a scene and the last names said).
    static constexpr size_t kChunkBudget = size_t(8) << 20;
    void setChunkBudget(size_t bytes);
    // Chunks decoded and kept, and their bytes (tests).
    size_t chunkCount() const { return chunks_.size(); }
    size_t chunkBytes() const { return chunkBytes_; }

  protected:
    bool startSound(const Sound& sound, std::string& error) override;
    void stopSound(const Sound& sound) override;
    void pauseSound(const Sound& sound) override;
    void resumeSound(const Sound& sound) override;
    void volumeChanged(const Sound& sound) override;
    void voiceChanged(const Sound& sound) override;
    bool loadFile(const std::string& file, std::string& error) override;
    void unloadFile(const std::string& file) override;
    void unloadAll() override;
    void shutdown() override;
    void limitChanged(int count) override;

  private:
    static void channelDone(int channel);
    static void musicDone();
    bool startStream(const Sound& sound, std::string& error);
    void releaseStream();
    Mix_Chunk* chunk(const std::string& file, std::string& error);
    // Frees the chunks over the budget that no channel plays and nobody preloaded.
    void trimChunks();
    void freeChunk(std::map<std::string, struct CachedChunk>::iterator it);

    bool open_ = false;
    int channels_ = 0;
    std::map<int, int> channelOf_;  // id -> channel
    std::map<std::string, CachedChunk> chunks_;
    std::vector<Mix_Chunk*> chunkOn_;  // channel -> the chunk last started on it
    size_t chunkBytes_ = 0;
    size_t chunkBudget_ = kChunkBudget;
    unsigned long chunkUses_ = 0;
    int musicId_ = 0;
    Mix_Music* music_ = nullptr;
    std::shared_ptr<int> alive_;
};

}  // namespace eng
