#pragma once
// Plugs the desktop backend into the launcher: the window backend for runs without
// --headless, and the software renderer behind the driver's `screenshot FILE`.
namespace eng {

class SdlDesktop {
  public:
    static void install();
};

}  // namespace eng
