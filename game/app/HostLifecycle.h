#pragma once
// What the host callbacks and jniExitApp need of the director and the audio engine, in one
// place: the frame loop, the effects and the music, the audio engine's shutdown and the end of
// the director, and the app's version. Each step goes through a replaceable function so the
// bridge can be tested on its own and wired to whichever engine parts a build has.
#include <functional>
#include <string>

class HostLifecycle {
  public:
    HostLifecycle() = delete;

    struct Hooks {
        std::function<void()> stopFrameLoop;
        std::function<void()> startFrameLoop;
        std::function<void()> pauseAllEffects;
        std::function<void()> resumeAllEffects;
        std::function<void()> pauseBackgroundMusic;
        std::function<void()> resumeBackgroundMusic;
        std::function<bool()> isBackgroundMusicPlaying;
        std::function<void()> shutDownAudio;
        std::function<void()> endDirector;
        std::function<std::string()> appVersion;
    };

    static void stopFrameLoop();
    static void startFrameLoop();
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static bool isBackgroundMusicPlaying();
    static void shutDownAudio();
    static void endDirector();
    static std::string appVersion();

    // Replaces the steps that are set in `hooks` (empty ones keep theirs).
    static void install(const Hooks& hooks);
    // Back to the built-in wiring (tests).
    static void reset();
};
