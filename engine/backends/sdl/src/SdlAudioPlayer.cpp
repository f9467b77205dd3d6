#include "engine/sdl/SdlAudioPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/HeadlessAudioPlayer.h"
#include "engine/audio/MixLimiter.h"
#include "engine/audio/MusicDucker.h"
#include "engine/audio/OggInfo.h"
#include "engine/base/Log.h"
#include "engine/base/MainQueue.h"

namespace eng {
namespace {

// Which id each mixer channel plays, shared by the main thread and the mixer's hook. The hook
// runs with the mixer's own lock held and then takes `mutex`; the main thread never calls the
// mixer while holding `mutex`, so the two locks are always taken in that one order.
struct Channels {
    std::mutex mutex;
    std::vector<int> ids;
    // Per channel: a voice plays there, a music sound plays there, the volume the game set.
    std::vector<char> voice;
    std::vector<char> music;
    std::vector<float> volume;
    std::vector<int> applied;  // mixer volume last set on the channel
    int musicId = 0;  // the streamed track
    float musicVolume = 1.0f;
    int appliedMusic = -1;
    // The output stage, run by the mixer's post-mix hook on the audio thread.
    MusicDucker ducker;
    std::unique_ptr<MixLimiter> limiter;
    int rate = 0;
    int outChannels = 0;
    std::weak_ptr<int> alive;
    SdlAudioPlayer* owner = nullptr;
};

Channels& channels() {
    // Never destroyed: a player still installed at exit is ended after other statics are gone.
    static Channels* c = new Channels();
    return *c;
}

int mixVolume(float v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// The mixer volume of a channel: the game's volume, times the ducking gain for music.
int channelVolume(const Channels& c, size_t ch) {
    return mixVolume(c.volume[ch] * (c.music[ch] ? c.ducker.gain() : 1.0f));
}

// Audio thread, after every channel and the streamed track are summed into `stream` (floats,
// not clipped yet): the music steps back while a voice plays (the new volumes take effect from
// the next buffer on), then the limiter keeps the sum under full scale.
void postMix(void*, Uint8* stream, int len) {
    Channels& c = channels();
    if (c.outChannels <= 0) return;
    const int frames = len / int(sizeof(float)) / c.outChannels;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        bool voice = false;
        for (size_t i = 0; i < c.ids.size(); ++i) voice |= c.ids[i] > 0 && c.voice[i];
        c.ducker.advance(double(frames) / double(c.rate), voice);
        // The mixer's volume calls take its own lock, which this thread holds already.
        const int music = mixVolume(c.musicVolume * c.ducker.gain());
        if (c.musicId > 0 && music != c.appliedMusic) {
            Mix_VolumeMusic(music);
            c.appliedMusic = music;
        }
        for (size_t i = 0; i < c.ids.size(); ++i) {
            if (c.ids[i] <= 0 || !c.music[i]) continue;
            const int v = channelVolume(c, i);
            if (v != c.applied[i]) Mix_Volume(int(i), c.applied[i] = v);
        }
    }
    if (c.limiter) c.limiter->process(reinterpret_cast<float*>(stream), frames);
}

void sizeChannelTables(Channels& c, size_t n) {
    c.ids.resize(n, 0);
    c.voice.resize(n, 0);
    c.music.resize(n, 0);
    c.volume.resize(n, 1.0f);
    c.applied.resize(n, -1);
}

}  // namespace

std::unique_ptr<AudioPlayer> SdlAudioPlayer::create() {
    auto p = std::make_unique<SdlAudioPlayer>();
    std::string error;
    if (p->open(error)) return p;
    Log::print("audio: no sound device (%s); sounds only keep time", error.c_str());
    p.reset();
    return std::make_unique<HeadlessAudioPlayer>();
}

SdlAudioPlayer::SdlAudioPlayer() : alive_(std::make_shared<int>(0)) {
    std::lock_guard<std::mutex> lock(channels().mutex);
    assert(!channels().owner && "the mixer's finish hook serves one player");
    channels().owner = this;
    channels().alive = alive_;
}

SdlAudioPlayer::~SdlAudioPlayer() {
    end();
    std::lock_guard<std::mutex> lock(channels().mutex);
    channels().owner = nullptr;
    channels().alive.reset();
}

bool SdlAudioPlayer::open(std::string& error) {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // Float samples, so that the sum of many sounds is not clipped before the limiter sees it.
    // Every sound the game ships is mono at 22.05 kHz: mixing at that rate in one channel loses
    // nothing and keeps the decoded copies small (SDL converts for the device).
    if (Mix_OpenAudio(kMixRate, AUDIO_F32SYS, 1, kMixFrames) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, outChannels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &outChannels);
    channels_ = Mix_AllocateChannels(maxSounds());
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        Channels& c = channels();
        c.ids.clear();
        c.voice.clear();
        c.music.clear();
        c.volume.clear();
        c.applied.clear();
        sizeChannelTables(c, static_cast<size_t>(channels_));
        c.ducker.reset();
        c.appliedMusic = -1;
        c.rate = rate;
        c.outChannels = format == AUDIO_F32SYS ? outChannels : 0;
        c.limiter = c.outChannels > 0 ? std::make_unique<MixLimiter>(rate, outChannels) : nullptr;
    }
    if (format != AUDIO_F32SYS) Log::print("audio: the mixer gave no float samples; the output is not limited");
    Mix_SetPostMix(&postMix, nullptr);
    Mix_ChannelFinished(&SdlAudioPlayer::channelDone);
    Mix_HookMusicFinished(&SdlAudioPlayer::musicDone);
    open_ = true;
    return true;
}

void SdlAudioPlayer::channelDone(int channel) {
    // Audio thread (or the main thread inside Mix_HaltChannel).
    Channels& c = channels();
    int id = 0;
    std::weak_ptr<int> alive;
    SdlAudioPlayer* owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (channel < 0 || channel >= static_cast<int>(c.ids.size())) return;
        id = c.ids[size_t(channel)];
        c.ids[size_t(channel)] = 0;
        alive = c.alive;
        owner = c.owner;
    }
    if (id <= 0) return;  // halted by stop(): the id is gone already
    MainQueue::post([alive, owner, id] {
        if (alive.expired()) return;
        owner->channelOf_.erase(id);
        owner->finished(id);
    });
}

void SdlAudioPlayer::musicDone() {
    // Audio thread (or the main thread inside Mix_HaltMusic).
    Channels& c = channels();
    int id = 0;
    std::weak_ptr<int> alive;
    SdlAudioPlayer* owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        id = c.musicId;
        c.musicId = 0;
        alive = c.alive;
        owner = c.owner;
    }
    if (id <= 0) return;
    MainQueue::post([alive, owner, id] {
        if (alive.expired() || owner->musicId_ != id) return;
        owner->releaseStream();
        owner->finished(id);
    });
}

bool SdlAudioPlayer::startStream(const Sound& sound, std::string& error) {
    if (!open(error)) return false;
    Mix_Music* m = Mix_LoadMUS(sound.file.c_str());
    if (!m) {
        error = Mix_GetError();
        return false;
    }
    int volume = 0;
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        Channels& c = channels();
        c.musicId = sound.id;
        c.musicVolume = sound.volume;
        c.appliedMusic = volume = mixVolume(sound.volume * c.ducker.gain());
    }
    Mix_VolumeMusic(volume);
    if (Mix_PlayMusic(m, sound.loop ? -1 : 0) != 0) {
        {
            std::lock_guard<std::mutex> lock(channels().mutex);
            channels().musicId = 0;
        }
        error = Mix_GetError();
        Mix_FreeMusic(m);
        return false;
    }
    music_ = m;
    musicId_ = sound.id;
    return true;
}

void SdlAudioPlayer::releaseStream() {
    if (!music_) return;
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        channels().musicId = 0;  // the halt below must not report this track as finished
    }
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
    musicId_ = 0;
}

Mix_Chunk* SdlAudioPlayer::chunk(const std::string& file, std::string& error) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) {
        it->second.lastUse = ++chunkUses_;
        return it->second.chunk;
    }
    if (!open(error)) return nullptr;
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) {
        error = Mix_GetError();
        return nullptr;
    }
    chunks_[file] = CachedChunk{c, size_t(c->alen), ++chunkUses_, false};
    chunkBytes_ += size_t(c->alen);
    return c;
}

void SdlAudioPlayer::freeChunk(std::map<std::string, CachedChunk>::iterator it) {
    for (Mix_Chunk*& on : chunkOn_)
        if (on == it->second.chunk) on = nullptr;
    chunkBytes_ -= it->second.bytes;
    Mix_FreeChunk(it->second.chunk);
    chunks_.erase(it);
}

void SdlAudioPlayer::setChunkBudget(size_t bytes) {
    chunkBudget_ = bytes;
    trimChunks();
}

void SdlAudioPlayer::trimChunks() {
    if (chunkBytes_ <= chunkBudget_) return;
    // A chunk is in use while a channel carries its sound's label (playing or paused): the
    // label goes when the sound is stopped or has run out on the audio thread.
    std::vector<const Mix_Chunk*> busy;
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        const auto& ids = channels().ids;
        for (size_t i = 0; i < ids.size() && i < chunkOn_.size(); ++i)
            if (ids[i] != 0 && chunkOn_[i]) busy.push_back(chunkOn_[i]);
    }
    std::vector<std::map<std::string, CachedChunk>::iterator> idle;
    size_t kept = 0;
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
        const bool used = std::find(busy.begin(), busy.end(), it->second.chunk) != busy.end();
        if (used || it->second.preloaded)
            continue;
        idle.push_back(it);
        kept += it->second.bytes;
    }
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : idle) {
        if (kept <= chunkBudget_) break;
        kept -= it->second.bytes;
        freeChunk(it);
    }
}

bool SdlAudioPlayer::startSound(const Sound& sound, std::string& error) {
    if (sound.music && musicId_ == 0) return startStream(sound, error);
    Mix_Chunk* c = chunk(sound.file, error);
    if (!c) return false;
    // The channel is chosen and labelled before it starts: a very short sound can run out on
    // the audio thread before Mix_PlayChannel even returns, and its notice must find its id.
    int ch = -1;
    int volume = 0;
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        Channels& c = channels();
        auto& ids = c.ids;
        for (size_t i = 0; i < ids.size() && ch < 0; ++i) {
            if (ids[i] == 0) ch = int(i);
        }
        if (ch >= 0) {
            const size_t i = size_t(ch);
            ids[i] = sound.id;
            c.voice[i] = sound.voice;
            c.music[i] = sound.music;
            c.volume[i] = sound.volume;
            c.applied[i] = volume = channelVolume(c, i);
        }
    }
    if (ch < 0) {
        error = "no free mixer channel";
        return false;
    }
    Mix_Volume(ch, volume);  // before it starts: no first buffer at full volume
    if (Mix_PlayChannel(ch, c, sound.loop ? -1 : 0) < 0) {
        std::lock_guard<std::mutex> lock(channels().mutex);
        if (channels().ids[size_t(ch)] == sound.id) channels().ids[size_t(ch)] = 0;
        error = Mix_GetError();
        return false;
    }
    channelOf_[sound.id] = ch;
    if (chunkOn_.size() <= size_t(ch)) chunkOn_.resize(size_t(ch) + 1, nullptr);
    chunkOn_[size_t(ch)] = c;
    // Now that this one plays, older ones nobody plays may go.
    trimChunks();
    return true;
}

void SdlAudioPlayer::stopSound(const Sound& sound) {
    if (sound.id == musicId_) {
        releaseStream();
        return;
    }
    auto it = channelOf_.find(sound.id);
    if (it == channelOf_.end()) return;
    const int ch = it->second;
    channelOf_.erase(it);
    bool ours = false;
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        ours = channels().ids[size_t(ch)] == sound.id;
        if (ours) channels().ids[size_t(ch)] = 0;
    }
    // If the label was gone the sound ran out by itself a moment ago and the channel is idle.
    if (ours) Mix_HaltChannel(ch);
}

void SdlAudioPlayer::pauseSound(const Sound& sound) {
    if (sound.id == musicId_) Mix_PauseMusic();
    const int ch = channelOf(sound.id);
    if (ch >= 0) Mix_Pause(ch);
}

void SdlAudioPlayer::resumeSound(const Sound& sound) {
    if (sound.id == musicId_) Mix_ResumeMusic();
    const int ch = channelOf(sound.id);
    if (ch >= 0) Mix_Resume(ch);
}

void SdlAudioPlayer::volumeChanged(const Sound& sound) {
    // The game's volume is kept apart from the ducking gain, which the audio thread multiplies
    // in: a volume read back is the one set, and a fade of the music works as before.
    int music = -1, volume = -1;
    const int ch = channelOf(sound.id);
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        Channels& c = channels();
        if (sound.id == musicId_) {
            c.musicVolume = sound.volume;
            c.appliedMusic = music = mixVolume(sound.volume * c.ducker.gain());
        }
        if (ch >= 0 && c.ids[size_t(ch)] == sound.id) {
            c.volume[size_t(ch)] = sound.volume;
            c.applied[size_t(ch)] = volume = channelVolume(c, size_t(ch));
        }
    }
    if (music >= 0) Mix_VolumeMusic(music);
    if (volume >= 0) Mix_Volume(ch, volume);
}

void SdlAudioPlayer::voiceChanged(const Sound& sound) {
    const int ch = channelOf(sound.id);
    if (ch < 0) return;
    std::lock_guard<std::mutex> lock(channels().mutex);
    if (channels().ids[size_t(ch)] == sound.id) channels().voice[size_t(ch)] = sound.voice;
}

bool SdlAudioPlayer::loadFile(const std::string& file, std::string& error) {
    if (!chunk(file, error)) return false;
    chunks_[file].preloaded = true;
    return true;
}

void SdlAudioPlayer::unloadFile(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) freeChunk(it);
}

void SdlAudioPlayer::unloadAll() {
    for (auto& [file, c] : chunks_) Mix_FreeChunk(c.chunk);
    chunks_.clear();
    chunkOn_.assign(chunkOn_.size(), nullptr);
    chunkBytes_ = 0;
}

void SdlAudioPlayer::shutdown() {
    if (!open_) return;
    releaseStream();
    Mix_HookMusicFinished(nullptr);
    Mix_ChannelFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    {
        std::lock_guard<std::mutex> lock(channels().mutex);
        channels().ids.clear();
        channels().limiter.reset();
        channels().outChannels = 0;
    }
    channelOf_.clear();
    open_ = false;
}

void SdlAudioPlayer::limitChanged(int count) {
    if (!open_ || count <= channels_) return;  // shrinking would cut sounds that play now
    channels_ = Mix_AllocateChannels(count);
    std::lock_guard<std::mutex> lock(channels().mutex);
    sizeChannelTables(channels(), size_t(channels_));
}

double SdlAudioPlayer::duration(const std::string& path) {
    double s = 0;
    std::string error;
    return OggInfo::duration(Audio::resolve(path), s, error) ? s : 0.0;
}

int SdlAudioPlayer::channelOf(int id) const {
    auto it = channelOf_.find(id);
    return it == channelOf_.end() ? -1 : it->second;
}

}  // namespace eng
