/*
 * Makes autoreleased frames that pair a texture with a rectangle, by default the whole texture; a
 * null texture gives null.
 */
#include "engine/core/SpriteFrame.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture* texture, Rect rect) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->autorelease();
    f->texture_ = texture;
    f->rect_ = rect;
    return f;
}

SpriteFrame* SpriteFrame::create(Texture* texture) {
    if (!texture) return nullptr;
    return create(texture, Rect(0, 0, float(texture->width()), float(texture->height())));
}

}  // namespace eng
