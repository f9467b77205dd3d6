#pragma once
// Runs scenes and the frame. One frame (Director::frame) is, in this order:
//   1. MainQueue::drain()   tasks posted by other threads;
//   2. input queued since the last frame (dropped while a transition runs);
//   3. timers and per-frame updates, then actions;
//   4. a pending scene switch, or the next step of a running transition;
//   5. the draw list;
//   6. AutoreleasePool::drain(); then, in a frame in which a scene left (replaced, popped or
//      at the end of a transition), TextureCache::removeUnused().
// The clock and the event stream's time move at the start of the frame.
//
// Scene switches: runFirstScene takes effect at once; replace/push/pop at step 4 of the frame
// (immediately when no frame is running). With a transition the incoming scene enters at once,
// both are drawn for the transition's length and input is ignored; the outgoing scene exits at
// the end (its actions and timers stop and it is released). push keeps the scene below alive
// and not running; pop brings it back. Every request emits a "scene" event.
#include <functional>
#include <vector>

#include "engine/core/DrawList.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Size.h"
#include "engine/core/Transition.h"

namespace eng {

class Backend;

class Director {
  public:
    static void runFirstScene(Scene* scene);
    static void replaceScene(Scene* scene, Transition t = {});
    static void pushScene(Scene* scene);
    static void popScene();
    static Scene* runningScene();
    // The scene a pending or running replacement leads to (nullptr when none).
    static Scene* nextScene();
    static bool isInTransition();
    static int sceneStackSize();

    static Size visibleSize();
    static Vec2 visibleOrigin();
    static Size windowSize();

    // Asks the program to end after this frame ("exit" event).
    static void end();
    static bool hasEnded();

    // Stop/restart the frame loop (background/foreground): while stopped, frame() only moves
    // the clock. Safe from any thread (the host's pause and resume callbacks).
    static void stopFrameLoop();
    static void startFrameLoop();
    static bool isFrameLoopRunning();
    static void setFrameInterval(double seconds);
    static double frameInterval();

    // One frame of `dt` seconds (backends).
    static void frame(double dt);
    // The draw list of the last frame.
    static const DrawList& drawList();
    // Builds the draw list of the current state (step 5; also used by screenshot).
    static void buildDrawList(DrawList& out);

    static void setBackend(Backend* b);
    static Backend* backend();
    // Frames run so far.
    static long frameCount();

    // Drops every scene and resets the engine's static state (tests).
    static void reset();
};

}  // namespace eng
