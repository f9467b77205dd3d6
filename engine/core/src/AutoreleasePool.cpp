#include "engine/core/AutoreleasePool.h"

#include <vector>

#include "engine/core/RefCounted.h"

namespace eng {
namespace {
std::vector<RefCounted*>& pool() {
    static std::vector<RefCounted*> p;
    return p;
}
}  // namespace

void AutoreleasePool::add(RefCounted* object) {
    pool().push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy nodes whose destructors create (and autorelease) nothing new in
    // practice, but swap first so that anything added meanwhile waits for the next drain.
    std::vector<RefCounted*> now;
    now.swap(pool());
    for (RefCounted* o : now) o->release();
}

int AutoreleasePool::pending() {
    return static_cast<int>(pool().size());
}

void AutoreleasePool::reset() {
    drain();
}

}  // namespace eng
