#pragma once
// The display going away under the window (the X server ending, as at a log-out): the display
// library's own answer is exit() from inside the frame, which would tear the scene tree down
// from under it. Instead the game leaves through ExitPaths::leaveNow, naming the display.
namespace eng {

class DisplayLoss {
  public:
    DisplayLoss() = delete;
    // After the video system started; does nothing for a display it cannot watch.
    static void watch();
};

}  // namespace eng
