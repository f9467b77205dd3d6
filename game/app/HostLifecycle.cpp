/*
 * Forwards each lifecycle step to a replaceable function held in one process-wide table. A call
 * copies its function out under the mutex and runs the copy once the lock is released; install and
 * reset change the table under the same mutex. Until something is installed, the steps lead to the
 * director, the audio manager and the platform layer.
 */
#include "app/HostLifecycle.h"

#include <mutex>

#include "engine/core/Director.h"
#include "engine/platform/Platform.h"
#include "services/NuvikAudio.h"

namespace {

// The built-in wiring: the director's frame loop and end, the audio manager, and through it the
// audio engine.
HostLifecycle::Hooks builtIn() {
    HostLifecycle::Hooks h;
    h.stopFrameLoop = [] { eng::Director::stopFrameLoop(); };
    h.startFrameLoop = [] { eng::Director::startFrameLoop(); };
    h.pauseAllEffects = [] { NuvikAudio::pauseAllEffects(); };
    h.resumeAllEffects = [] { NuvikAudio::resumeAllEffects(); };
    h.pauseBackgroundMusic = [] { NuvikAudio::pauseBackgroundMusic(); };
    h.resumeBackgroundMusic = [] { NuvikAudio::resumeBackgroundMusic(); };
    h.isBackgroundMusicPlaying = [] { return NuvikAudio::isBackgroundMusicPlaying(); };
    h.shutDownAudio = [] { NuvikAudio::end(); };
    h.endDirector = [] { eng::Director::end(); };
    // The version the platform layer reports for this build.
    h.appVersion = [] { return std::string(eng::Platform::version()); };
    return h;
}

// Host callbacks run on the host's threads while tests may install hooks: guard the table.
std::mutex g_mutex;
// Filled on first use, so the table is complete before any step can be read from it. Callers hold
// g_mutex for as long as they use the returned reference.
HostLifecycle::Hooks& hooks() {
    static HostLifecycle::Hooks h = builtIn();
    return h;
}

// Returns a copy, and the lock ends here, before the caller invokes it. A step may therefore call
// another step or install without deadlocking on the non-recursive mutex, and a reset cannot
// destroy a function that is still running.
template <typename F>
F get(F HostLifecycle::Hooks::*member) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return hooks().*member;
}

}  // namespace

void HostLifecycle::stopFrameLoop() {
    get (&Hooks::stopFrameLoop)();
}
void HostLifecycle::startFrameLoop() {
    get (&Hooks::startFrameLoop)();
}
void HostLifecycle::pauseAllEffects() {
    get (&Hooks::pauseAllEffects)();
}
void HostLifecycle::resumeAllEffects() {
    get (&Hooks::resumeAllEffects)();
}
void HostLifecycle::pauseBackgroundMusic() {
    get (&Hooks::pauseBackgroundMusic)();
}
void HostLifecycle::resumeBackgroundMusic() {
    get (&Hooks::resumeBackgroundMusic)();
}
bool HostLifecycle::isBackgroundMusicPlaying() {
    return get(&Hooks::isBackgroundMusicPlaying)();
}
void HostLifecycle::shutDownAudio() {
    get (&Hooks::shutDownAudio)();
}
void HostLifecycle::endDirector() {
    get (&Hooks::endDirector)();
}
std::string HostLifecycle::appVersion() {
    return get(&Hooks::appVersion)();
}

// Installing Hooks with only appVersion set leaves the other nine steps as they were. A step can
// be replaced but not cleared, so the table keeps no empty function, whose call would throw
// std::bad_function_call.
void HostLifecycle::install(const Hooks& h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Hooks& cur = hooks();
    if (h.stopFrameLoop) cur.stopFrameLoop = h.stopFrameLoop;
    if (h.startFrameLoop) cur.startFrameLoop = h.startFrameLoop;
    if (h.pauseAllEffects) cur.pauseAllEffects = h.pauseAllEffects;
    if (h.resumeAllEffects) cur.resumeAllEffects = h.resumeAllEffects;
    if (h.pauseBackgroundMusic) cur.pauseBackgroundMusic = h.pauseBackgroundMusic;
    if (h.resumeBackgroundMusic) cur.resumeBackgroundMusic = h.resumeBackgroundMusic;
    if (h.isBackgroundMusicPlaying) cur.isBackgroundMusicPlaying = h.isBackgroundMusicPlaying;
    if (h.shutDownAudio) cur.shutDownAudio = h.shutDownAudio;
    if (h.endDirector) cur.endDirector = h.endDirector;
    if (h.appVersion) cur.appVersion = h.appVersion;
}

void HostLifecycle::reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    hooks() = builtIn();
}
