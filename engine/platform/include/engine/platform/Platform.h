#pragma once
// Which form of the platform services runs: the headless form (tests, the scripted driver)
// records alerts, opened addresses and web views in the event stream only; the desktop form also
// shows them (a message box, the system's opener, a WebKitGTK window). Chosen once at start-up by
// the launcher; headless is the default so that no test ever opens a browser.
namespace eng {

class Platform {
  public:
    enum class Mode { Headless, Desktop };

    static void setMode(Mode mode);
    static Mode mode();
    static bool isDesktop() { return mode() == Mode::Desktop; }

    // This build's version, as the build states it once (for example "1.0.0").
    static const char* version();

    static void reset();  // back to headless (tests)
};

}  // namespace eng
