#pragma once
// An alert drawn by the game itself over whatever runs: the screen dimmed, a panel with the title
// (wrapped, shrunk to fit its two lines), the message and an OK button with the focus ring on it.
// Nothing stops meanwhile: the frame loop, the scene underneath (its actions, timers, sounds),
// transitions and the signal handlers go on. Only input belongs to the alert while it shows: a
// tap anywhere, Enter, Space or the back key (Escape; a controller's A is Enter and B the back
// key) dismisses it, on the release, so the same key does not reach the scene too; no touch or key
// reaches the scene while it shows. An alert raised while one shows waits for its turn.
#include <string>

#include "engine/core/Touch.h"

namespace eng {

class DrawList;

class AlertOverlay {
  public:
    struct Look {
        std::string font;           // a TrueType file (AssetPaths), empty: the system font
        std::string okWord = "OK";  // the button's word, in the run's language
    };

    AlertOverlay() = delete;

    static void setLook(Look look);
    // Main thread only.
    static void show(const std::string& title, const std::string& message);
    static bool isShown();
    static const std::string& shownTitle();
    static const std::string& shownMessage();
    static int waiting();  // alerts behind the one shown
    static void dismiss();

    // From the event dispatcher, before anyone else: true when the alert took the event.
    static bool takesTouch(Touch::Phase phase, int id);
    static bool takesKey(int keyCode, bool pressed);
    // Step 5 of the frame, after the scene and its focus ring (or the transition).
    static void draw(DrawList& out, double time);

    static void reset();
};

}  // namespace eng
