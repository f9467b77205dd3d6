#include "services/NuvikAudio.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "app/GlobalVar.h"
#include "app/Languages.h"
#include "app/HostBridge.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/core/actions/Call.h"
#include "engine/core/actions/Delay.h"
#include "engine/core/actions/Repeat.h"
#include "engine/core/actions/Sequence.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonReader.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SharedRandom.h"
#include "services/NuvikRes.h"

float NuvikAudio::_musicVol = 1.0f;
float NuvikAudio::_effectVol = 1.0f;
int32_t NuvikAudio::_MusicID = -1;
bool NuvikAudio::_autoLanguage = true;
std::vector<int32_t> NuvikAudio::_EffectsID;
float NuvikAudio::targetVolume = 1.0f;
float NuvikAudio::volumeNow = 1.0f;
float NuvikAudio::difPerUpdate = 0.0f;
int32_t NuvikAudio::totalUpdate = 0;
std::vector<int32_t> NuvikAudio::_arrMelody;
int32_t NuvikAudio::_idxArrMelody = 0;

namespace {

// Seconds between two volume changes of a fade.
constexpr float kFadeStep = 0.06f;
constexpr int kInvalid = eng::AudioPlayer::kInvalidId;

eng::AudioPlayer& player() {
    return eng::Audio::player();
}

// The host pauses and resumes every effect from a thread of its own, at once, while the game
// adds and removes effect ids on the main thread: the list is only touched under this lock, and
// never while calling into the player (which has a lock of its own).
std::mutex& effectsLock() {
    // Created on first use, which C++ guarantees to happen once even when two threads arrive
    // together.
    static std::mutex m;
    return m;
}

// Returns a copy, so callers can walk the ids and call the player after the lock is gone.
std::vector<int32_t> effectIds() {
    std::lock_guard<std::mutex> lock(effectsLock());
    return NuvikAudio::_EffectsID;
}

float clamp01(float v) {
    return v < 0.f ? 0.f : v > 1.f ? 1.f : v;
}

// The sounds found nowhere that the log has named already.
std::set<std::string>& missingSounds() {
    static std::set<std::string> said;
    return said;
}

// Starts a resolved file as an effect and keeps its id until it ends, is stopped, or the list
// is emptied. A refused start (missing file, too many sounds) keeps nothing.
int startEffect(const std::string& file, float volume, bool loop, bool voice) {
    const int id = player().play(file, loop, volume);
    if (id == kInvalid) return kInvalid;
    // Names, prompts and titles: the music steps back while they are spoken.
    if (voice) player().setVoice(id, true);
    player().setFinishCallback(id,
                               [](int finished, const std::string&) { NuvikAudio::removeEffect(finished); });
    std::lock_guard<std::mutex> lock(effectsLock());
    NuvikAudio::_EffectsID.push_back(id);
    return id;
}

// Steps 1 to 5 of playing an effect: the file to hand to the player, or "" when the sound is
// found nowhere or effects are off. A sound found in the voice-language folder is a voice.
std::string resolveEffect(std::string path, bool directPath, bool* voice = nullptr) {
    if (voice) *voice = false;
    path += ".ogg";
    if (directPath) return path;
    const int where = NuvikAudio::isSFXExist(path);
    if (where == 0 || !NuvikAudio::isEffectEnabled()) return {};
    if (voice) *voice = where == 2;
    return where == 1 ? NuvikRes::getResourcesPath() + path : NuvikAudio::getNewPath(path);
}

}  // namespace

bool NuvikAudio::isMusicEnabled() {
    // Music counts as on until a setting has been stored.
    return eng::SettingsStore::getBool("MUSIC", true);
}
void NuvikAudio::setMusicEnabled(bool on) {
    // Only the setting is stored; a track already playing is not touched here.
    eng::SettingsStore::setBool("MUSIC", on);
}
bool NuvikAudio::isEffectEnabled() {
    return eng::SettingsStore::getBool("EFFECT", true);
}
void NuvikAudio::setEffectEnabled(bool on) {
    eng::SettingsStore::setBool("EFFECT", on);
}

// --- music

void NuvikAudio::playBackgroundMusic(std::string path, bool loop) {
    const std::string file = NuvikRes::getResourcesPath() + path + ".ogg";
    // The old track is stopped before its id is overwritten, since no other record of it is kept
    // here.
    if (_MusicID != -1) player().stop(_MusicID);
    _MusicID = player().play(file, loop, _musicVol, true);
}

void NuvikAudio::playMainTheme() {
    if (isMusicEnabled()) playBackgroundMusic("sfx/theme", true);
}

void NuvikAudio::playGameTheme() {
    if (!isMusicEnabled()) return;
    if (_MusicID != -1) stopBackgroundMusic();
    playBackgroundMusic("sfx/gameplay", true);
}

void NuvikAudio::playGameTheme(int n) {
    if (!isMusicEnabled()) return;
    if (_MusicID != -1) stopBackgroundMusic();
    // The longest int takes 11 characters, so with the 12 of "sfx/gameplay" and the final zero 24
    // of the 32 are used.
    char path[32];
    std::snprintf(path, sizeof path, "sfx/gameplay%d", n);
    playBackgroundMusic(path, true);
}

void NuvikAudio::playGameTheme(int low, int high) {
    // Checked before the draw, so with music off no number is taken from the shared random
    // sequence.
    if (!isMusicEnabled()) return;
    playGameTheme(eng::SharedRandom::uniformInt(low, high));
}

void NuvikAudio::stopBackgroundMusic() {
    player().stop(_MusicID);
    _MusicID = -1;
}

bool NuvikAudio::isBackgroundMusicPlaying() {
    // Tells whether an id is held, so paused music counts as playing too.
    return _MusicID != -1;
}
void NuvikAudio::pauseBackgroundMusic() {
    player().pause(_MusicID);
}
void NuvikAudio::resumeBackgroundMusic() {
    player().resume(_MusicID);
}
int NuvikAudio::getBGMID() {
    return _MusicID;
}

// --- effects

int NuvikAudio::playEffect(std::string path, float volume, bool loop, bool directPath) {
    bool voice = false;
    const std::string file = resolveEffect(std::move(path), directPath, &voice);
    if (file.empty()) return -1;
    return startEffect(file, volume, loop, voice);
}

int NuvikAudio::playEffectLoop(std::string path, bool directPath) {
    // A looping effect does not end by itself; the returned id is what stop needs to end it.
    return playEffect(std::move(path), _effectVol, true, directPath);
}

int NuvikAudio::playVoice(std::string path, bool directPath) {
    return playEffect(std::move(path), _effectVol, false, directPath);
}

void NuvikAudio::stop(int id) {
    player().stop(id);
    // Removed here as well, so the list is right whether or not the player reports a stopped sound
    // as finished.
    removeEffect(id);
}

// Removes the first match and ignores an unknown id, so a second removal of the same sound does no
// harm.
void NuvikAudio::removeEffect(int id) {
    std::lock_guard<std::mutex> lock(effectsLock());
    for (auto it = _EffectsID.begin(); it != _EffectsID.end(); ++it) {
        if (*it == id) {
            _EffectsID.erase(it);
            return;
        }
    }
}

void NuvikAudio::stopAllEffects() {
    // Taken out first: whatever a stop might trigger sees an empty list, not one being walked.
    std::vector<int32_t> ids;
    {
        std::lock_guard<std::mutex> lock(effectsLock());
        // The exchange empties the shared list under the lock; the stops then run on the local
        // copy without it.
        ids = std::exchange(_EffectsID, {});
    }
    for (int id : ids) player().stop(id);
}

void NuvikAudio::pause(int id) {
    player().pause(id);
}
void NuvikAudio::resume(int id) {
    player().resume(id);
}

void NuvikAudio::pauseAllEffects() {
    for (int id : effectIds()) player().pause(id);
}

void NuvikAudio::resumeAllEffects() {
    for (int id : effectIds()) player().resume(id);
}

void NuvikAudio::end() {
    player().end();
}
void NuvikAudio::setMaxStream(int n) {
    player().setMaxSounds(n);
}

void NuvikAudio::preloadEffect(std::string path, bool directPath) {
    // Resolved just as playback does it, so the preloaded name is the one playEffect later asks
    // for.
    const std::string file = resolveEffect(std::move(path), directPath);
    if (!file.empty()) player().preload(file);
}

void NuvikAudio::unloadEffect(std::string path, bool directPath) {
    const std::string file = resolveEffect(std::move(path), directPath);
    if (!file.empty()) player().uncache(file);
}

// --- volumes

float NuvikAudio::getMusicsVolume() {
    return _musicVol;
}
float NuvikAudio::getEffectsVolume() {
    return _effectVol;
}

void NuvikAudio::setMusicsVolume(float v, bool apply) {
    _musicVol = clamp01(v);
    // Without apply the new volume is only stored and is used when the next track starts.
    if (apply && _MusicID != -1) player().setVolume(_MusicID, _musicVol);
}

void NuvikAudio::setEffectsVolume(float v, bool apply) {
    _effectVol = clamp01(v);
    if (!apply) return;
    // Sets every listed effect to the same volume, including those started with a volume of their
    // own.
    for (int id : effectIds()) player().setVolume(id, _effectVol);
}

void NuvikAudio::setVolume(eng::Node* layer, float duration, float target) {
    targetVolume = target;
    // The fraction is dropped: 0.5 seconds / 0.06 gives 8 steps. Fading from 1.0 to 0.2 then
    // changes the volume by 0.8 / 8 = 0.1 per step.
    totalUpdate = int32_t(duration / kFadeStep);
    // A duration shorter than one step would give 0 and a division by zero below.
    if (totalUpdate == 0) totalUpdate = 1;
    // The fade starts from what the player reports for the track, not from _musicVol, which a fade
    // leaves unchanged.
    volumeNow = player().volume(_MusicID);
    difPerUpdate = std::fabs(volumeNow - targetVolume) / float(totalUpdate);
    // The steps run as an action of the layer, so without one no fade takes place, and stopping
    // the layer's actions ends it early.
    if (!layer) return;
    layer->runAction(
        eng::Repeat::create(eng::Sequence::create({eng::Delay::create(kFadeStep),
                                                   eng::Call::create([](eng::Node*) { fadeStep(); })}),
                            totalUpdate));
}

void NuvikAudio::fadeStep() {
    if (volumeNow > targetVolume) volumeNow -= difPerUpdate;
    if (targetVolume > volumeNow) volumeNow += difPerUpdate;
    // Adding many small steps can drift slightly past 0 or 1; the player gets a value within the
    // range.
    volumeNow = clamp01(volumeNow);
    player().setVolume(_MusicID, volumeNow);
}

void NuvikAudio::setAutoLanguage(bool on) {
    _autoLanguage = on;
}

// --- paths

float NuvikAudio::getDuration(std::string path) {
    // Only the extension is added; the caller supplies the folder, as no resource root or language
    // is put in front.
    return getSoundDuration((path + ".ogg").c_str());
}

std::string NuvikAudio::getFullPath(std::string path) {
    return path + ".ogg";
}

std::string NuvikAudio::getNewPath(std::string path) {
    // The voice folder: sfx/voices_ and the language code (none for a language not here).
    const char* code = Languages::code(GlobalVar::language);
    const std::string prefix = code ? std::string("sfx/voices_") + code : std::string();
    std::string rest = path.size() > 3 ? path.substr(3) : std::string();
    if (_autoLanguage && rest.size() > 4 && rest[rest.size() - 4] == '.') rest.resize(rest.size() - 4);
    return NuvikRes::getResourcesPath() + prefix + rest + ".ogg";
}

int NuvikAudio::isSFXExist(std::string path) {
    if (!_autoLanguage) return 1;
    if (eng::Files::exists(NuvikRes::getResourcesPath() + path)) return 1;
    if (eng::Files::exists(getNewPath(path))) return 2;
    // Once per sound and run, naming both places looked in: a quiz asks for the same missing
    // voice again at every question.
    if (missingSounds().insert(path).second)
        eng::Log::print("path/format SALAH! %s (neither %s nor %s exists)", path.c_str(),
                        (NuvikRes::getResourcesPath() + path).c_str(), getNewPath(path).c_str());
    return 0;
}

// --- melody

void NuvikAudio::setButtonMelodyData(std::string path) {
    const eng::JsonParseResult parsed = eng::JsonReader::parse(eng::Files::readText(path));
    // Unreadable JSON or a missing "song" list leaves the melody as it was.
    if (!parsed.ok || !parsed.value.is_object()) return;
    if (!parsed.value.contains("song")) return;
    const eng::Json& song = parsed.value["song"];
    if (!song.is_array()) return;
    for (const eng::Json& note : song)
        if (note.is_number()) {
            // A note beyond the range of a note number names no file: left out rather than
            // converted into an undefined value.
            const double v = note.get<double>();
            // The cast drops the fraction, so 2147483647.9 still fits as 2147483647, while
            // 2147483648 would not. Notes are added behind those already loaded.
            if (v > -2147483649.0 && v < 2147483648.0) _arrMelody.push_back(int32_t(v));
        }
}

void NuvikAudio::playButtonEffect() {
    if (_arrMelody.empty()) {
        // No melody loaded: the plain touch sound rather than a note out of range.
        playEffect("sfx/touch", _effectVol, false, false);
        return;
    }
    if (_idxArrMelody < 0 || size_t(_idxArrMelody) >= _arrMelody.size()) _idxArrMelody = 0;
    char note[512];
    std::snprintf(note, sizeof note, "%ssfx/melodi/%d", NuvikRes::getResourcesPath().c_str(),
                  int(_arrMelody[size_t(_idxArrMelody)]));
    for (const char* ext : {".mp3", ".aac", ".ogg"}) {
        const std::string file = std::string(note) + ext;
        if (!eng::Files::exists(file)) continue;
        // The note file is already resolved: it goes to the player as found, under the same
        // switch and volume as every effect.
        if (isEffectEnabled()) startEffect(file, _effectVol, false, false);
        ++_idxArrMelody;
        return;
    }
    playEffect("sfx/touch", _effectVol, false, false);
}

void NuvikAudio::reset() {
    missingSounds().clear();
    _musicVol = 1.0f;
    _effectVol = 1.0f;
    _MusicID = -1;
    _autoLanguage = true;
    {
        std::lock_guard<std::mutex> lock(effectsLock());
        _EffectsID.clear();
    }
    targetVolume = 1.0f;
    volumeNow = 1.0f;
    difPerUpdate = 0.0f;
    totalUpdate = 0;
    _arrMelody.clear();
    _idxArrMelody = 0;
}

// Shorthand that always uses the current effect volume; note that loop is the second argument
// here, not the third.
int playEffect(std::string path, bool loop, bool directPath) {
    return NuvikAudio::playEffect(std::move(path), NuvikAudio::_effectVol, loop, directPath);
}
