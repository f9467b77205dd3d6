#pragma once
// A rectangle of a texture (pixels, origin at the top-left of the image) shown as one picture.
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Texture.h"

namespace eng {

class SpriteFrame : public RefCounted {
  public:
    static SpriteFrame* create(Texture* texture, Rect rect);
    // The whole texture.
    static SpriteFrame* create(Texture* texture);
    Texture* texture() const { return texture_.get(); }
    Rect rect() const { return rect_; }

  private:
    Ref<Texture> texture_;
    Rect rect_;
};

}  // namespace eng
