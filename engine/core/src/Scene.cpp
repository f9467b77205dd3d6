/*
 * Makes autoreleased nodes with the size of the visible view.
 */
#include "engine/core/Scene.h"

#include "engine/core/View.h"

namespace eng {

Scene::Scene() {
    setContentSize(View::visibleSize());
}

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

}  // namespace eng
