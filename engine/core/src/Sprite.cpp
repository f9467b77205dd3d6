/*
 * Gives a node a picture and turns it into one textured quad per draw. The create functions and
 * setters all end in setTextureRect, which keeps the content size equal to the size of the shown
 * rectangle. setTexture shows the whole texture and drops any frame, while setSpriteFrame takes
 * texture and rectangle from the frame. drawSelf then reads that state to fill the quad.
 */
#include "engine/core/Sprite.h"

#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"

namespace eng {

Sprite::Sprite() {
    setAnchor({0.5f, 0.5f});
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    Texture* t = TextureCache::load(file);
    if (!t) return nullptr;
    Sprite* s = create();
    s->setTexture(t);
    s->file_ = file;
    return s;
}

Sprite* Sprite::createWithFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithFrameName(const std::string& name) {
    return createWithFrame(SpriteFrameCache::find(name));
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

bool Sprite::setFile(const std::string& file) {
    Texture* t = TextureCache::load(file);
    if (!t) return false;
    setTexture(t);
    // Has to follow setTexture, which overwrites file_ with the texture's own path.
    file_ = file;
    return true;
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    frame_.reset();
    file_ = texture ? texture->path() : std::string();
    setTextureRect(texture ? Rect(0, 0, float(texture->width()), float(texture->height())) : Rect());
}

void Sprite::setTextureRect(Rect rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Holds the frame for the whole call, across the reassignment of frame_, even when the caller
    // passes the frame already shown.
    Ref<SpriteFrame> keep(frame);
    texture_ = frame->texture();
    file_ = texture_ ? texture_->path() : std::string();
    frame_ = frame;
    setTextureRect(frame->rect());
}

SpriteFrame* Sprite::spriteFrame() {
    // Built on first request and then kept, so Animate can restore a sprite that was only given a
    // texture. Without a texture the result is null.
    if (!frame_ && texture_) frame_ = SpriteFrame::create(texture_.get(), rect_);
    return frame_.get();
}

void Sprite::drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) {
    if (!texture_ || opacity == 0) return;
    const Size s = contentSize();
    if (s.width <= 0 || s.height <= 0) return;
    TexturedQuad q;
    q.texture = texture_.get();
    q.corners[0] = world.apply({0, 0});
    q.corners[1] = world.apply({s.width, 0});
    q.corners[2] = world.apply({s.width, s.height});
    q.corners[3] = world.apply({0, s.height});
    const float tw = float(texture_->width()), th = float(texture_->height());
    // Texture coordinates are fractions of the whole texture: in one 100 pixels wide, a rectangle
    // from x 25 with width 50 gives u0 0.25 and u1 0.75.
    const float u0 = rect_.minX() / tw, u1 = rect_.maxX() / tw;
    const float v0 = rect_.minY() / th, v1 = rect_.maxY() / th;  // v from the top row
    // Corner 0 is the local origin, at the bottom, so it takes v1, the lower edge of the
    // rectangle.
    q.uv[0] = {u0, v1};
    q.uv[1] = {u1, v1};
    q.uv[2] = {u1, v0};
    q.uv[3] = {u0, v0};
    q.color = {color.r, color.g, color.b, opacity};
    q.blend = blend_;
    q.node = this;
    list.add(q);
}

}  // namespace eng
