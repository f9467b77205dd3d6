#pragma once
// What the program runs on: the headless backend (virtual clock, scripted input) or the desktop
// backend (window, real time). A backend owns the frame loop: it calls Director::frame(dt) once
// per frame and shows (or keeps) the draw list it built.
#include <string>

#include "engine/core/Size.h"

namespace eng {

class DrawList;

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // Window size in pixels (the headless backend has a virtual one).
    virtual Size windowSize() const = 0;
    // Start-up work the backend's factory left for later, one piece a call: a host that must be
    // answered between pieces of work (a browser page's only thread) gets each in a task of its
    // own. The launcher calls it until Done (or Failed, after one sentence on stderr), before the
    // application starts.
    enum class Prepared { More, Done, Failed };
    virtual Prepared prepareStep() { return Prepared::Done; }
    // Runs the application until it ends; returns the process exit code.
    virtual int run() = 0;
    // Called by the director after step 5 with the frame's list.
    virtual void present(const DrawList& list) { (void)list; }
};

}  // namespace eng
