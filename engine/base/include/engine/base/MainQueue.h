#pragma once
// Work that other threads hand to the main thread. The director runs what was posted at the
// start of each frame, in posting order. Worker threads never touch a node: they post.
#include <functional>

namespace eng {

class MainQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    static void post(Task task);

    // Main thread: runs every task posted before the call (tasks posted while running wait for
    // the next drain). Returns how many ran.
    static int drain();

    static int pending();
    static void reset();  // drops pending tasks (tests)
};

}  // namespace eng
