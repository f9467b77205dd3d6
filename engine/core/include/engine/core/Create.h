#pragma once
// make<T>(args...): new object, creation reference handed to the autorelease pool. The usual
// way to build a node of one's own class; engine classes also have static create functions.
#include <utility>

namespace eng {

template <class T, class... Args>
T* make(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

}  // namespace eng
