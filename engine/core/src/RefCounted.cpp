/*
 * Counts an object's owners and deletes it when the last release() brings the count to zero, so
 * objects must come from new.
 */
#include "engine/core/RefCounted.h"

#include <cassert>

#include "engine/core/AutoreleasePool.h"

namespace eng {

RefCounted::~RefCounted() = default;

void RefCounted::retain() {
    assert(refs_ > 0 && "retain of a released object");
    ++refs_;
}

void RefCounted::release() {
    assert(refs_ > 0 && "release of a released object");
    if (--refs_ == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

}  // namespace eng
