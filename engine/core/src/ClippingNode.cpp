#include "engine/core/ClippingNode.h"

#include "engine/core/DrawList.h"

namespace eng {

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->autorelease();
    c->setStencil(stencil);
    return c;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_ && stencil_->parent() == nullptr && stencil_->isRunning()) stencil_->onExit();
    stencil_ = stencil;
    if (stencil_ && !stencil_->parent() && isRunning() && !stencil_->isRunning()) stencil_->onEnter();
}

// A stencil that has no parent of its own lives with the clipping node (its actions run).
void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->parent() && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && !stencil_->parent() && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::visit(DrawList& list, const Affine& parentWorld, uint8_t parentOpacity,
                         Color3B parentColor) {
    if (!isVisible()) return;
    if (!stencil_) {
        // Nothing to show through.
        if (isInverted()) Node::visit(list, parentWorld, parentOpacity, parentColor);
        return;
    }
    const Affine world = parentWorld * localTransform();
    // A stencil placed elsewhere in the tree clips where it is; a free one is placed as a child.
    const Affine stencilWorld =
        stencil_->parent() ? stencil_->worldTransform() : world * stencil_->localTransform();
    const Size ss = stencil_->contentSize();
    PushClip clip;
    clip.rect = stencilWorld.applyToRect(Rect(0, 0, ss.width, ss.height));
    clip.corners[0] = stencilWorld.apply({0, 0});
    clip.corners[1] = stencilWorld.apply({ss.width, 0});
    clip.corners[2] = stencilWorld.apply({ss.width, ss.height});
    clip.corners[3] = stencilWorld.apply({0, ss.height});
    clip.inverted = inverted_;
    list.add(clip);
    Node::visit(list, parentWorld, parentOpacity, parentColor);
    list.add(PopClip{});
}

}  // namespace eng
