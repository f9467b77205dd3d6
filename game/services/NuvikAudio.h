#pragma once
// The one way the game makes sound: one background music track, any number of effects and
// voices known by the audio player's ids, the "MUSIC"/"EFFECT" switches, sound resolution
// under the resource root or the voice-language folder, a stepped music fade and a melody list
// for button presses. Sound names come without extension; ".ogg" is added here.
// Main thread only; the player's finish notices arrive on the main thread too.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class Node;
}

class NuvikAudio {
  public:
    static float _musicVol;
    static float _effectVol;
    static int32_t _MusicID;
    static bool _autoLanguage;
    static std::vector<int32_t> _EffectsID;
    static float targetVolume;
    static float volumeNow;
    static float difPerUpdate;
    static int32_t totalUpdate;
    static std::vector<int32_t> _arrMelody;
    static int32_t _idxArrMelody;

    static bool isMusicEnabled();
    static void setMusicEnabled(bool on);
    static bool isEffectEnabled();
    static void setEffectEnabled(bool on);

    static void playBackgroundMusic(std::string path, bool loop);
    static void playMainTheme();
    static void playGameTheme();
    static void playGameTheme(int n);
    static void playGameTheme(int low, int high);
    static void stopBackgroundMusic();
    static bool isBackgroundMusicPlaying();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    static int getBGMID();

    // -1 when not played (found nowhere, or effects switched off).
    static int playEffect(std::string path, float volume, bool loop, bool directPath);
    static int playEffectLoop(std::string path, bool directPath);
    static int playVoice(std::string path, bool directPath);
    static void stop(int id);
    static void removeEffect(int id);
    static void stopAllEffects();
    static void pause(int id);
    static void resume(int id);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void end();
    static void setMaxStream(int n);
    static void preloadEffect(std::string path, bool directPath);
    static void unloadEffect(std::string path, bool directPath);

    static float getMusicsVolume();
    static float getEffectsVolume();
    static void setMusicsVolume(float v, bool apply);
    static void setEffectsVolume(float v, bool apply);
    // Fades the music to `target` in steps of 0.06 s run as an action on `layer`.
    static void setVolume(eng::Node* layer, float duration, float target);
    static void setAutoLanguage(bool on);

    // Seconds, from the host; 0 when the host cannot tell.
    static float getDuration(std::string path);
    static std::string getFullPath(std::string path);
    static std::string getNewPath(std::string path);
    // 0 found nowhere, 1 under the resource root, 2 in the voice-language folder.
    static int isSFXExist(std::string path);

    static void setButtonMelodyData(std::string path);
    static void playButtonEffect();

    // Back to the initial values; does not touch the player (tests).
    static void reset();

  private:
    static void fadeStep();
};

// What the PlayEffect action runs: NuvikAudio::playEffect at the effect volume.
int playEffect(std::string path, bool loop, bool directPath);
