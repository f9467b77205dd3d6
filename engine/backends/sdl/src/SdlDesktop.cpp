#include "engine/sdl/SdlDesktop.h"

#include "engine/audio/Audio.h"
#include "engine/headless/Launcher.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SoftwareFrame.h"

namespace eng {

void SdlDesktop::install() {
    Launcher::setDesktopFactory(&SdlBackend::create);
    Launcher::setScreenshotRenderer(&SoftwareFrame::screenshot);
    // A headless run with --mixer sounds through the desktop's mixer: the game's clock is the
    // driver's, the sound runs in real time on the audio device (SDL's disk driver records it).
    Launcher::addOptionsHook([](const LaunchOptions& o) {
        if (o.headless && o.mixer) Audio::setPlayer(SdlAudioPlayer::create());
    });
}

}  // namespace eng
