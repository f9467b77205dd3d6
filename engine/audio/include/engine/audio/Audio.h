#pragma once
// The active audio player and how sound paths become files. Until a backend selects its own
// player, sounds only keep time (HeadlessAudioPlayer): headless runs and tests need no setup.
// The desktop backend installs the mixer; setPlayer(nullptr) mutes everything (NullAudioPlayer).
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioPlayer.h"

namespace eng {

class Audio {
  public:
    using Resolver = std::function<std::string(const std::string& path)>;

    static AudioPlayer& player();
    // Takes ownership; the previous player is ended and destroyed.
    static void setPlayer(std::unique_ptr<AudioPlayer> player);

    // Relative sound paths are turned into files by the resolver (AssetPaths by default, so the
    // same tree as pictures and fonts);
    // absolute paths are left alone.
    static void setResolver(Resolver resolver);
    static std::string resolve(const std::string& path);

    // A fresh time-keeping player and the default resolver (tests). Call it after
    // MainQueue::reset(): that drops the time-keeping player's pending tick.
    static void reset();
};

}  // namespace eng
