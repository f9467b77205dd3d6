#pragma once
// Objects created during a frame and not yet owned. The director drains the pool as the last
// step of every frame; tests that build nodes outside a frame may drain it themselves.
namespace eng {

class RefCounted;

class AutoreleasePool {
  public:
    static void add(RefCounted* object);
    // Releases every object added so far (objects added while draining wait for the next drain).
    static void drain();
    static int pending();
    static void reset();  // same as drain (tests)
};

}  // namespace eng
