#pragma once
// The last step of UrlOpener::open, once the address has passed its checks: the desktop hands it
// to the opener program, the browser opens it in a new tab. One file per target defines it.
#include <string>

namespace eng {

// False (one log line) when the address could not be handed on.
bool openWithSystem(const std::string& program, const std::string& address);

}  // namespace eng
