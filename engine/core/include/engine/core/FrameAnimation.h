#pragma once
// A list of sprite frames shown one after the other, `delay` seconds each, `loops` times.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/core/SpriteFrame.h"

namespace eng {

class FrameAnimation : public RefCounted {
  public:
    static FrameAnimation* create(const std::vector<SpriteFrame*>& frames, float delay, int loops = 1);
    void addFrame(SpriteFrame* f) { frames_.emplace_back(f); }
    const std::vector<Ref<SpriteFrame>>& frames() const { return frames_; }
    float delay() const { return delay_; }
    int loops() const { return loops_; }
    // Restore the sprite's original frame when the animation ends.
    void setRestoreOriginal(bool on) { restore_ = on; }
    bool restoreOriginal() const { return restore_; }
    float duration() const { return delay_ * float(frames_.size()) * float(loops_); }

  private:
    std::vector<Ref<SpriteFrame>> frames_;
    float delay_ = 0.1f;
    int loops_ = 1;
    bool restore_ = false;
};

}  // namespace eng
