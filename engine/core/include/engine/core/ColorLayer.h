#pragma once
// A solid rectangle of one colour (colour and opacity of the node). Default size: visible area.
#include "engine/core/Layer.h"

namespace eng {

class ColorLayer : public Layer {
  public:
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, float width, float height);
    void drawSelf(DrawList& list, const Affine& world, uint8_t opacity, Color3B color) override;
};

}  // namespace eng
