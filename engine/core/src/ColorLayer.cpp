/*
 * Draws a node's content area as one solid quad, with its corners transformed to world space so
 * that rotation and skew carry over.
 */
#include "engine/core/ColorLayer.h"

#include "engine/core/DrawList.h"
#include "engine/core/View.h"

namespace eng {
namespace {
void corners(const Affine& w, Size s, Vec2 out[4]) {
    out[0] = w.apply({0, 0});
    out[1] = w.apply({s.width, 0});
    out[2] = w.apply({s.width, s.height});
    out[3] = w.apply({0, s.height});
}
}  // namespace

ColorLayer* ColorLayer::create(Color4B color) {
    const Size v = View::visibleSize();
    return create(color, v.width, v.height);
}

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    auto* l = new ColorLayer();
    l->autorelease();
    l->init();
    l->setContentSize({width, height});
    // The colour's alpha becomes the node's opacity, and drawSelf() puts the opacity it is handed
    // back into the quad's alpha.
    l->setColor({color.r, color.g, color.b});
    l->setOpacity(color.a);
    return l;
}

void ColorLayer::drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) {
    // A fully transparent layer adds no command to the list.
    if (opacity == 0) return;
    SolidQuad q;
    corners(world, contentSize(), q.corners);
    q.color = {color.r, color.g, color.b, opacity};
    list.add(q);
}

}  // namespace eng
