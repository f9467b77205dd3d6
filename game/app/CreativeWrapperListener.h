#pragma once
// The native side of the host's callbacks on com/nuvikworks/wrapper/CreativeWrapper: the app
// was paused or resumed by the host, and a screenshot copy finished. They run at once on the
// thread the host calls them on. The exports with C linkage are in CreativeWrapperListener.cpp.
#include <string>

class CreativeWrapperListener {
  public:
    CreativeWrapperListener() = delete;

    // Stops the frame loop, pauses every effect, and pauses the music only if it plays.
    static void onAppPaused();
    // Restarts the frame loop and resumes effects and music, whatever the stored switches say.
    static void onAppResumed();
    // An alert titled "Screenshot Captured" whose message is the path.
    static void onCopyFileToSDSuccess(const std::string& path);

    // Registers the three exports on the host class (the desktop host, where the VM did not
    // load the game as a library). False when the class is missing.
    static bool registerNatives();
};
