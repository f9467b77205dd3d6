/*
 * Hands Launcher two entry points, SDL backend creation and software screenshots, so it can call
 * them later.
 */
#include "engine/sdl/SdlDesktop.h"

#include "engine/headless/Launcher.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SoftwareFrame.h"

namespace eng {

void SdlDesktop::install() {
    Launcher::setDesktopFactory(&SdlBackend::create);
    Launcher::setScreenshotRenderer(&SoftwareFrame::screenshot);
}

}  // namespace eng
