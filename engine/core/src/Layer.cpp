/*
 * Makes nodes that fill the visible view, with the anchor at the origin.
 */
#include "engine/core/Layer.h"

#include "engine/core/View.h"

namespace eng {

Layer::Layer() {
    setContentSize(View::visibleSize());
}

Layer* Layer::create() {
    auto* l = new Layer();
    l->autorelease();
    // Already autoreleased, so a failed init() needs no delete here.
    if (!l->init()) return nullptr;
    return l;
}

bool Layer::init() {
    setAnchor({0, 0});
    setContentSize(View::visibleSize());
    return true;
}

}  // namespace eng
