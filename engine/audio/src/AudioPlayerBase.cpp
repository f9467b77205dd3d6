/*
 * Keeps the table of live sounds and the bookkeeping around them: ids, the sound limit, clamped
 * volumes, pause and voice flags, and the "sound" events. A public call takes mutex_, looks up or
 * changes an entry in sounds_ and passes it to a hook such as startSound() or stopSound(), which
 * does the actual audio work. An entry leaves the table through stop(), or through finished(),
 * which is where the finish callback runs. The mutex has to be recursive, because methods such as
 * stopAll() and uncache() call other locking methods while they hold it.
 */
#include "engine/audio/AudioPlayerBase.h"

#include <atomic>
#include <cassert>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/base/EventStream.h"
#include "engine/base/Log.h"

namespace eng {
namespace {

// Brings a volume into 0 to 1: -0.5 becomes 0, 1.7 and infinity become 1.
float clampVolume(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // also catches NaN
    return v > 1.0f ? 1.0f : v;
}

// Volumes are floats; four decimals keep 0.3 from printing as 0.30000001192092896, and whole
// volumes print as 1 and 0 like the rest of the stream's numbers.
Json shown(float v) {
    // A value that rounds to a whole one takes the integer form too: 0.99996 gives 10000 / 10000
    // and prints as 1.
    const double r = std::round(double(v) * 10000.0) / 10000.0;
    if (r == 0.0 || r == 1.0) return Json(int(r));
    return Json(r);
}

// An invalid id is left out of the event except for "play", where it marks a refused sound. The
// entries of `extra` are written after op, path and id, so one with the same key would replace
// them.
void emit(const char* op, const std::string& path, int id, bool music, Json extra = Json::object()) {
    Json f = Json::object();
    f["op"] = op;
    if (!path.empty()) f["path"] = path;
    if (id != AudioPlayer::kInvalidId || std::string(op) == "play") f["id"] = id;
    for (auto& [k, v] : extra.items()) f[k] = v;
    if (music) f["music"] = true;
    EventStream::emit("sound", f);
}

}  // namespace

int AudioPlayerBase::nextId() {
    // Process-wide, across players, never reset: a stale id can never reach a newer sound.
    static std::atomic<int> counter{0};
    // The increment comes first, so the first id is 1. The counter is atomic because it is shared
    // between players and nothing here takes a lock for it.
    return ++counter;
}

int AudioPlayerBase::play(const std::string& path, bool loop, float volume, bool music) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const float v = clampVolume(volume);
    // Every refusal takes this way out: a log line with the reason, a "play" event with the
    // invalid id, and that id as the result. The reason itself goes only to the log.
    auto refuse = [&](const std::string& why) {
        Log::print("audio: cannot play %s: %s", path.c_str(), why.c_str());
        emit("play", path, kInvalidId, music, {{"loop", loop}, {"volume", shown(v)}});
        return kInvalidId;
    };
    if (path.empty()) return refuse("no file named");
    // Paused sounds stay in sounds_ and count towards the limit. With max_ at 2, one playing and
    // one paused sound are enough to refuse a third.
    if (static_cast<int>(sounds_.size()) >= max_)
        return refuse(std::to_string(max_) + " sounds are playing already");

    Sound s;
    s.id = nextId();
    s.path = path;
    s.file = Audio::resolve(path);
    s.loop = loop;
    s.volume = v;
    s.music = music;
    std::string error;
    // The sound starts before it is in the table, but under the lock, so a finish notice from
    // another thread waits in finished() until the entry exists. A failed start leaves no entry
    // behind.
    if (!startSound(s, error)) return refuse(error);
    const int id = s.id;
    sounds_.emplace(id, std::move(s));
    emit("play", path, id, music, {{"loop", loop}, {"volume", shown(v)}});
    return id;
}

// An unknown or already finished id is ignored without an event. The finish callback is not called
// for a stopped sound; it goes away with the local copy.
void AudioPlayerBase::stop(int id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    // Forget the id before the backend halts it: a finish notice that the halt may trigger on
    // the audio thread then finds nothing and is dropped.
    Sound s = std::move(it->second);
    sounds_.erase(it);
    stopSound(s);
    emit("stop", s.path, id, s.music);
}

void AudioPlayerBase::stopAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // stop() erases from sounds_, so the loop runs over a copy of the ids and not over the map
    // itself.
    std::vector<int> ids = playingIds();
    for (int id : ids) stop(id);
}

void AudioPlayerBase::pause(int id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sounds_.find(id);
    // Pausing a paused sound does nothing, so neither the hook nor the event comes twice. resume()
    // keeps the same rule the other way round.
    if (it == sounds_.end() || it->second.paused) return;
    it->second.paused = true;
    pauseSound(it->second);
    emit("pause", it->second.path, id, it->second.music);
}

void AudioPlayerBase::resume(int id) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sounds_.find(id);
    if (it == sounds_.end() || !it->second.paused) return;
    it->second.paused = false;
    resumeSound(it->second);
    emit("resume", it->second.path, id, it->second.music);
}

void AudioPlayerBase::pauseAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (int id : playingIds()) pause(id);
}

void AudioPlayerBase::resumeAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (int id : playingIds()) resume(id);
}

void AudioPlayerBase::setVolume(int id, float volume) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    // Clamped before the hook sees it, so volumeChanged() gets a value from 0 to 1.
    it->second.volume = clampVolume(volume);
    volumeChanged(it->second);
    emit("volume", it->second.path, id, it->second.music, {{"volume", shown(it->second.volume)}});
}

float AudioPlayerBase::volume(int id) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Sound* s = find(id);
    return s ? s->volume : 0.0f;
}

// True for a paused sound as well, since it is still in the table; ask isPaused() to tell the two
// apart.
bool AudioPlayerBase::isPlaying(int id) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return find(id) != nullptr;
}

bool AudioPlayerBase::isPaused(int id) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Sound* s = find(id);
    return s && s->paused;
}

std::vector<int> AudioPlayerBase::playingIds() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<int> out;
    out.reserve(sounds_.size());
    for (const auto& [id, s] : sounds_) out.push_back(id);
    return out;
}

void AudioPlayerBase::setVoice(int id, bool voice) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sounds_.find(id);
    // Unlike setVolume(), setting the value it already has is silent: no hook and no event.
    if (it == sounds_.end() || it->second.voice == voice) return;
    it->second.voice = voice;
    voiceChanged(it->second);
    emit("voice", it->second.path, id, it->second.music, {{"voice", voice}});
}

bool AudioPlayerBase::isVoice(int id) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Sound* s = find(id);
    return s && s->voice;
}

void AudioPlayerBase::setFinishCallback(int id, FinishCallback callback) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto it = sounds_.find(id);
    // A later callback replaces an earlier one. If the sound has already ended, the callback is
    // dropped and never runs.
    if (it != sounds_.end()) it->second.onFinish = std::move(callback);
}

bool AudioPlayerBase::preload(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::string error;
    const bool ok = !path.empty() && loadFile(Audio::resolve(path), error);
    if (!ok)
        Log::print("audio: cannot preload %s: %s", path.c_str(),
                   path.empty() ? "no file named" : error.c_str());
    // Written after a failed load too; the outcome is in the return value and the log.
    emit("preload", path, kInvalidId, false);
    return ok;
}

void AudioPlayerBase::uncache(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string file = Audio::resolve(path);
    // Releasing data a channel still reads would crash the mixer; such sounds end here.
    for (int id : playingIds()) {
        // The resolved files are compared, not the paths as given, so a sound started under
        // another spelling of the same file is stopped too. The pointer is dead once stop() has
        // erased the entry.
        const Sound* s = find(id);
        if (s && s->file == file) stop(id);
    }
    unloadFile(file);
    emit("uncache", path, kInvalidId, false);
}

void AudioPlayerBase::uncacheAll() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Sounds are stopped before their data goes, for the same reason as in uncache(). end()
    // follows this order and shuts down last.
    stopAll();
    unloadAll();
}

void AudioPlayerBase::setMaxSounds(int count) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    assert(count >= 1 && "a limit below one sound refuses everything");
    // Where assertions are compiled out, a count below 1 becomes 1. Sounds already in the table
    // are not stopped here when the limit drops below their number; play() refuses new ones until
    // enough have ended.
    max_ = count < 1 ? 1 : count;
    limitChanged(max_);
}

void AudioPlayerBase::end() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    stopAll();
    unloadAll();
    shutdown();
}

int AudioPlayerBase::maxSounds() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return max_;
}

// Called when a sound ends by itself. The entry is moved out and erased first, so the callback
// outlives the table entry and isPlaying(id) is already false when it runs.
void AudioPlayerBase::finished(int id) {
    Sound s;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = sounds_.find(id);
        if (it == sounds_.end()) return;
        s = std::move(it->second);
        sounds_.erase(it);
        emit("finish", s.path, id, s.music);
    }
    // Outside the lock: the notification is game code and may play the next sound.
    if (s.onFinish) s.onFinish(id, s.path);
}

const AudioPlayerBase::Sound* AudioPlayerBase::find(int id) const {
    auto it = sounds_.find(id);
    return it == sounds_.end() ? nullptr : &it->second;
}

}  // namespace eng
