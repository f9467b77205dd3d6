#include "engine/core/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace eng {

ProgressBar* ProgressBar::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* p = new ProgressBar();
    p->autorelease();
    p->sprite_ = sprite;
    p->setAnchor({0.5f, 0.5f});
    p->setContentSize(sprite->contentSize());
    return p;
}

ProgressBar* ProgressBar::create(const std::string& file) {
    return create(Sprite::create(file));
}

void ProgressBar::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.0f, 100.0f);
}

Rect ProgressBar::shownRect() const {
    const Size s = contentSize();
    const float alpha = percentage_ / 100.0f;
    // Along an axis with change rate r the shown fraction is 1 - r (1 - alpha): the whole
    // length for r = 0, alpha of it for r = 1. It grows out of the midpoint.
    const float fx = 1 - std::clamp(changeRate_.x, 0.0f, 1.0f) * (1 - alpha);
    const float fy = 1 - std::clamp(changeRate_.y, 0.0f, 1.0f) * (1 - alpha);
    const float mx = std::clamp(midpoint_.x, 0.0f, 1.0f), my = std::clamp(midpoint_.y, 0.0f, 1.0f);
    return Rect(mx * (1 - fx) * s.width, my * (1 - fy) * s.height, fx * s.width, fy * s.height);
}

void ProgressBar::drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) {
    Texture* tex = sprite_ ? sprite_->texture() : nullptr;
    if (!tex || opacity == 0 || percentage_ <= 0) return;
    const Size s = contentSize();
    if (s.width <= 0 || s.height <= 0) return;
    const Rect tr = sprite_->textureRect();
    const float tw = float(tex->width()), th = float(tex->height());
    // A local point (x, y) of the content shows texture point (u, v); v counts from the top.
    auto uvOf = [&](Vec2 p) {
        return Vec2((tr.minX() + p.x / s.width * tr.size.width) / tw,
                    (tr.minY() + (1 - p.y / s.height) * tr.size.height) / th);
    };
    const Color4B c{uint8_t(unsigned(color.r) * sprite_->color().r / 255),
                    uint8_t(unsigned(color.g) * sprite_->color().g / 255),
                    uint8_t(unsigned(color.b) * sprite_->color().b / 255), opacity};
    auto quad = [&](Vec2 a, Vec2 b, Vec2 cc, Vec2 d) {
        TexturedQuad q;
        q.texture = tex;
        const Vec2 pts[4] = {a, b, cc, d};
        for (int i = 0; i < 4; ++i) {
            q.corners[i] = world.apply(pts[i]);
            q.uv[i] = uvOf(pts[i]);
        }
        q.color = c;
        q.blend = sprite_->blendMode();
        q.node = this;
        list.add(q);
    };
    if (type_ == Type::Bar) {
        const Rect r = shownRect();
        if (r.empty()) return;
        quad({r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()});
        return;
    }
    // Radial: a clockwise sweep from twelve o'clock around the midpoint, as triangles (quads
    // with two equal corners) from the centre to points walking along the border.
    const Vec2 centre(midpoint_.x * s.width, midpoint_.y * s.height);
    const float sweep = percentage_ / 100.0f * 2.0f * 3.14159265f;
    const int steps = std::max(1, int(std::ceil(percentage_ / 100.0f * 32)));
    auto border = [&](float angle) {
        // The point where a ray from the centre at this angle (0 = up, clockwise) leaves the box.
        const float dx = std::sin(angle), dy = std::cos(angle);
        float t = 1e9f;
        if (dx > 1e-6f) t = std::min(t, (s.width - centre.x) / dx);
        if (dx < -1e-6f) t = std::min(t, -centre.x / dx);
        if (dy > 1e-6f) t = std::min(t, (s.height - centre.y) / dy);
        if (dy < -1e-6f) t = std::min(t, -centre.y / dy);
        return Vec2(centre.x + dx * t, centre.y + dy * t);
    };
    for (int i = 0; i < steps; ++i) {
        const Vec2 a = border(sweep * float(i) / float(steps));
        const Vec2 b = border(sweep * float(i + 1) / float(steps));
        quad(centre, a, b, b);
    }
}

}  // namespace eng
