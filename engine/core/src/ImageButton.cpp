/*
 * A button that keeps up to three image nodes as children and makes one visible according to its
 * state. Setters swap a child through replaceImage, which ends in refreshLook so that a new image
 * gets the right visibility at once.
 */
#include "engine/core/ImageButton.h"

namespace eng {

ImageButton::ImageButton() = default;

ImageButton* ImageButton::create(Node* normal, Node* pressed, Node* disabled, Callback cb) {
    auto* b = new ImageButton();
    b->autorelease();
    b->setNormalImage(normal);
    b->setPressedImage(pressed);
    b->setDisabledImage(disabled);
    b->setCallback(std::move(cb));
    return b;
}

void ImageButton::replaceImage(Node*& slot, Node* n, int z) {
    if (slot == n) return;
    if (slot) removeChild(slot, true);
    slot = n;
    if (n) {
        // Laid out from the bottom-left corner of the button.
        n->setAnchor({0, 0});
        n->setPosition(0, 0);
        addChild(n, z);
    }
    refreshLook();
}

void ImageButton::setNormalImage(Node* n) {
    replaceImage(normal_, n, 0);
    // The normal image alone sets the button's size; the other two leave it as it is.
    if (n) setContentSize(n->contentSize());
}
void ImageButton::setPressedImage(Node* n) {
    replaceImage(pressed_, n, 1);
}
void ImageButton::setDisabledImage(Node* n) {
    replaceImage(disabled_, n, 2);
}

void ImageButton::refreshLook() {
    Node* shown = normal_;
    // Disabled wins over selected, and a state without its own image falls back to the normal one.
    if (!isEnabled()) {
        if (disabled_) shown = disabled_;
    } else if (isSelected() && pressed_) {
        shown = pressed_;
    }
    for (Node* n : {normal_, pressed_, disabled_})
        if (n) n->setVisible(n == shown);
}

}  // namespace eng
