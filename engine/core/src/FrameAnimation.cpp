/*
 * Builds an autoreleased animation from the frames that are not null, raising a negative delay to
 * 0 and loops to at least 1.
 */
#include "engine/core/FrameAnimation.h"

namespace eng {

FrameAnimation* FrameAnimation::create(const std::vector<SpriteFrame*>& frames, float delay, int loops) {
    auto* a = new FrameAnimation();
    a->autorelease();
    for (SpriteFrame* f : frames)
        if (f) a->frames_.emplace_back(f);
    a->delay_ = delay > 0 ? delay : 0;
    a->loops_ = loops < 1 ? 1 : loops;
    return a;
}

}  // namespace eng
