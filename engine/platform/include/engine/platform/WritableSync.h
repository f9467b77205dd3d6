#pragma once
// Makes what was just written into the writable folder last. On the desktop a write is on disk
// when it returns and this does nothing; in a browser the folder lives in memory and is copied
// to the page's IndexedDB after each settings write and each finished download. A refused copy
// (a full quota) logs one line once: the values stay in memory and the game goes on.
namespace eng {

class WritableSync {
  public:
    // Main thread or any other; coalesces calls that come while a copy runs.
    static void afterWrite();
};

}  // namespace eng
