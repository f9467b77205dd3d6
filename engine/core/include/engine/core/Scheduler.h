#pragma once
// Per-frame updates and timers, keyed by (node, key). Step 3 of the frame runs, in the order
// they were scheduled, every update and timer whose node is running; then the action manager.
// Something scheduled during frame f first runs in frame f+1. Timers keep the overshoot of a
// frame so that a 1 s timer on 1/60 s frames fires exactly once per second.
#include <functional>
#include <string>

namespace eng {

class Node;

class Scheduler {
  public:
    using Fn = std::function<void(float dt)>;
    static constexpr const char* kUpdateKey = "__update";

    // repeat: extra firings after the first (-1 forever); interval 0 fires every frame.
    static void schedule(Node* target, const std::string& key, Fn fn, float interval, int repeat,
                         float delay);
    static void unschedule(Node* target, const std::string& key);
    static void unscheduleAll(Node* target);
    static bool isScheduled(const Node* target, const std::string& key);
    static int count();

    // Step 3: timers then actions.
    static void tick(float dt);
    // The frame being run (things scheduled during frame n first run in frame n+1).
    static long frame();
    static void reset();
};

}  // namespace eng
