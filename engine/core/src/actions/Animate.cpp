/*
 * Plays a frame animation on a sprite by turning progress into a frame index. start remembers the
 * current picture so that update can put it back at the end if the animation asks for it; targets
 * that are not sprites are left alone.
 */
#include "engine/core/actions/Animate.h"

#include <algorithm>

#include "engine/core/Sprite.h"

namespace eng {

Animate::Animate(FrameAnimation* animation)
    : TimedAction(animation ? animation->duration() : 0), animation_(animation) {}
Animate* Animate::create(FrameAnimation* animation) {
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}
void Animate::start(Node* target) {
    TimedAction::start(target);
    lastIndex_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    original_ = sprite ? sprite->spriteFrame() : nullptr;
}
void Animate::update(float p) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->frames().empty()) return;
    const int frames = static_cast<int>(animation_->frames().size());
    const int total = frames * std::max(1, animation_->loops());
    if (p >= 1.0f && animation_->restoreOriginal()) {
        if (original_) sprite->setSpriteFrame(original_.get());
        return;
    }
    // With 4 frames and 2 loops total is 8, so p 0.6 gives step 4, which is frame 0 of the second
    // loop. The min keeps p 1 on the last frame instead of wrapping to the first.
    const int step = std::min(total - 1, static_cast<int>(p * float(total)));
    const int index = step % frames;
    if (index != lastIndex_) {
        sprite->setSpriteFrame(animation_->frames()[size_t(index)].get());
        lastIndex_ = index;
    }
}
Action* Animate::clone() const {
    return create(animation_.get());
}

}  // namespace eng
