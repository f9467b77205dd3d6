/*
 * Plays nothing, but gives each sound an end time on the engine clock and ends it from a task on
 * the main queue. Pausing turns the end time into time left and resuming turns it back. tick()
 * gathers the due ids under the lock and reports them to the base after releasing it.
 */
#include "engine/audio/HeadlessAudioPlayer.h"

#include "engine/audio/Audio.h"
#include "engine/audio/OggInfo.h"
#include "engine/base/Clock.h"
#include "engine/base/MainQueue.h"

namespace eng {
namespace {

// Frames add up 1/60 s steps, so 30 of them can land a hair short of 0.5 s.
constexpr double kSlack = 1e-6;

}  // namespace

HeadlessAudioPlayer::HeadlessAudioPlayer() : alive_(std::make_shared<int>(0)) {}

HeadlessAudioPlayer::~HeadlessAudioPlayer() = default;

double HeadlessAudioPlayer::duration(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    double s = 0;
    std::string error;
    return length(Audio::resolve(path), s, error) ? s : 0.0;
}

// Failures are not cached, so a file that appears later is found on the next try.
bool HeadlessAudioPlayer::length(const std::string& file, double& seconds, std::string& error) {
    auto it = lengths_.find(file);
    if (it != lengths_.end()) {
        seconds = it->second;
        return true;
    }
    if (!OggInfo::duration(file, seconds, error)) return false;
    lengths_[file] = seconds;
    return true;
}

bool HeadlessAudioPlayer::startSound(const Sound& sound, std::string& error) {
    double len = 0;
    if (!length(sound.file, len, error)) return false;
    // Looped sounds get an entry too, but no check ever treats them as due.
    timing_[sound.id] = Timing{Clock::now() + len, len};
    if (!sound.loop) armTick();
    return true;
}

void HeadlessAudioPlayer::stopSound(const Sound& sound) {
    timing_.erase(sound.id);
}

void HeadlessAudioPlayer::pauseSound(const Sound& sound) {
    auto it = timing_.find(sound.id);
    if (it == timing_.end()) return;
    // A 2 s sound started at 10 ends at 12; paused at 11.5 it keeps 0.5, and resumed at 20 it ends
    // at 20.5.
    const double left = it->second.endAt - Clock::now();
    it->second.remaining = left > 0 ? left : 0;
}

void HeadlessAudioPlayer::resumeSound(const Sound& sound) {
    auto it = timing_.find(sound.id);
    if (it == timing_.end()) return;
    it->second.endAt = Clock::now() + it->second.remaining;
    if (!sound.loop) armTick();
}

bool HeadlessAudioPlayer::loadFile(const std::string& file, std::string& error) {
    double s = 0;
    return length(file, s, error);
}

void HeadlessAudioPlayer::unloadFile(const std::string& file) {
    lengths_.erase(file);
}

double HeadlessAudioPlayer::finishTime(int id) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Sound* s = find(id);
    auto it = timing_.find(id);
    if (!s || s->loop || s->paused || it == timing_.end()) return -1.0;
    return it->second.endAt;
}

void HeadlessAudioPlayer::tick() {
    const double now = Clock::now();
    std::vector<int> due;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& [id, t] : timing_) {
            const Sound* s = find(id);
            if (s && !s->loop && !s->paused && t.endAt <= now + kSlack) due.push_back(id);
        }
        // Erased before the notifications run, so a tick() called from inside one cannot collect
        // the same ids again.
        for (int id : due) timing_.erase(id);
    }
    for (int id : due) finished(id);  // may play or stop other sounds; `due` is a snapshot
}

void HeadlessAudioPlayer::armTick() {
    // At most one task is queued, however many sounds start in a frame.
    if (tickQueued_) return;
    tickQueued_ = true;
    std::weak_ptr<int> alive = alive_;
    MainQueue::post([this, alive] {
        // Has to come before any use of `this`: the weak pointer expires with the player.
        if (alive.expired()) return;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            tickQueued_ = false;
        }
        tick();
        // Keep ticking only while a timed sound is still running.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // A notification may have started a sound and queued the task already; armTick() then
        // returns at once.
        for (const auto& [id, t] : timing_) {
            const Sound* s = find(id);
            if (s && !s->loop && !s->paused) {
                armTick();
                break;
            }
        }
    });
}

}  // namespace eng
