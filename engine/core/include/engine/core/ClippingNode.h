#pragma once
// Shows its children only inside the world bounding box of its stencil node (or only outside
// it when inverted). The stencil is not drawn.
#include "engine/core/Node.h"

namespace eng {

class ClippingNode : public Node {
  public:
    static ClippingNode* create(Node* stencil = nullptr);
    void setStencil(Node* stencil);
    Node* stencil() const { return stencil_.get(); }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float alphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onExit() override;
    void visit(DrawList& list, const Affine& parentWorld, uint8_t parentOpacity,
               Color3B parentColor) override;

  private:
    Ref<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace eng
