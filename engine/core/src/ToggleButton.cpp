/*
 * Shows one of several image buttons and steps to the next on each activation. The items are
 * children stacked at the origin; refresh makes the one at index_ visible and gives the toggle
 * that item's size. Changes to the list or the index therefore end in refresh.
 */
#include "engine/core/ToggleButton.h"

namespace eng {

ToggleButton* ToggleButton::create(const std::vector<ImageButton*>& items, Callback cb) {
    auto* t = new ToggleButton();
    t->autorelease();
    for (ImageButton* i : items) t->addItem(i);
    t->setCallback(std::move(cb));
    return t;
}

void ToggleButton::addItem(ImageButton* item) {
    if (!item) return;
    item->setAnchor({0, 0});
    item->setPosition(0, 0);
    // The toggle is pressed as a whole; its state images are not targets of their own.
    item->setFocusTarget(false);
    items_.push_back(item);
    addChild(item);
    refresh();
}

void ToggleButton::setSelectedIndex(int i) {
    if (items_.empty()) return;
    const int n = static_cast<int>(items_.size());
    // Wraps both ways: with 3 items, 3 becomes 0 and -1 becomes 2. The added n is needed because
    // the C++ remainder of a negative number is not positive.
    index_ = ((i % n) + n) % n;
    refresh();
}

ImageButton* ToggleButton::selectedItem() const {
    return items_.empty() ? nullptr : items_[size_t(index_)];
}

void ToggleButton::refresh() {
    for (size_t k = 0; k < items_.size(); ++k) items_[k]->setVisible(int(k) == index_);
    if (ImageButton* s = selectedItem()) setContentSize(s->contentSize());
}

void ToggleButton::setEnabled(bool on) {
    Button::setEnabled(on);
    for (ImageButton* i : items_) i->setEnabled(on);
}

void ToggleButton::select() {
    Button::select();
    if (ImageButton* s = selectedItem()) s->select();
}

void ToggleButton::unselect() {
    Button::unselect();
    // The index may have moved since select, so every item is released and not just the current
    // one.
    for (ImageButton* i : items_) i->unselect();
}

void ToggleButton::activate() {
    if (!isEnabled() || items_.empty()) return;
    // The state moves first: the callback reads the new index.
    if (ImageButton* s = selectedItem()) s->unselect();
    setSelectedIndex(index_ + 1);
    Button::activate();
}

}  // namespace eng
