// The web build's form of the launcher's window backend: the browser's (WebBackend) in place of
// the desktop's own frame loop.
#include "engine/sdl/SdlDesktop.h"
#include "engine/headless/Launcher.h"
#include "engine/sdl/SoftwareFrame.h"
#include "engine/web/WebBackend.h"

namespace eng {

void SdlDesktop::install() {
    Launcher::setDesktopFactory(&WebBackend::create);
    Launcher::setScreenshotRenderer(&SoftwareFrame::screenshot);
}

}  // namespace eng
