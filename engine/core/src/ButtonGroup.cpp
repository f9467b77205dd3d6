/*
 * Routes one touch at a time to the buttons that are its children. A touch that begins on a usable
 * button stores it in pressed_, and the move, end and cancel handlers work on that button until
 * one of them, disabling or leaving the stage clears it. The button is activated when the touch
 * ends on it.
 */
#include "engine/core/ButtonGroup.h"

#include "engine/core/EventDispatcher.h"

namespace eng {

ButtonGroup::ButtonGroup() {
    Layer::init();
    setPosition(0, 0);
    setCascadeOpacity(true);
    setCascadeColor(true);
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onBegan = [this](Touch& t) { return began(t); };
    listener_->onMoved = [this](Touch& t) { moved(t); };
    listener_->onEnded = [this](Touch& t) { ended(t); };
    listener_->onCancelled = [this](Touch& t) { cancelled(t); };
    EventDispatcher::addTouchListener(listener_.get(), this);
}

ButtonGroup* ButtonGroup::create(const std::vector<Button*>& items) {
    auto* g = new ButtonGroup();
    g->autorelease();
    for (Button* b : items) g->addButton(b);
    return g;
}

void ButtonGroup::addButton(Button* b) {
    if (b) addChild(b);
}

void ButtonGroup::setEnabled(bool on) {
    enabled_ = on;
    // Disabling during a press drops the highlight and the button, so the later end of that touch
    // activates nothing.
    if (!on && pressed_) {
        pressed_->unselect();
        pressed_.reset();
    }
}

Button* ButtonGroup::buttonAt(Vec2 world) const {
    const auto& kids = children();
    // The last drawn is on top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* b = dynamic_cast<Button*>(*it);
        if (!b || !b->isVisible() || !b->isEnabled()) continue;
        if (b->worldBoundingBox().contains(world)) return b;
    }
    return nullptr;
}

bool ButtonGroup::began(Touch& t) {
    // While a button is held, a second touch is refused and cannot take over pressed_.
    if (!enabled_ || !isVisibleInTree() || pressed_) return false;
    Button* b = buttonAt(t.location);
    if (!b) return false;
    pressed_ = b;
    b->select();
    return true;
}

void ButtonGroup::moved(Touch& t) {
    if (!pressed_) return;
    // The highlight follows the finger: on while it stays on the button, off when it leaves.
    const bool inside = pressed_->worldBoundingBox().contains(t.location);
    if (inside && !pressed_->isSelected()) pressed_->select();
    if (!inside && pressed_->isSelected()) pressed_->unselect();
}

void ButtonGroup::ended(Touch& t) {
    // The press is cleared before activate() runs, so a callback that removes this group finds
    // nothing pressed in onExit(); the local reference still holds the button.
    Ref<Button> b = pressed_;
    pressed_.reset();
    if (!b) return;
    b->unselect();
    if (enabled_ && b->isEnabled() && b->isVisible() && b->worldBoundingBox().contains(t.location))
        b->activate();
}

void ButtonGroup::cancelled(Touch&) {
    if (pressed_) pressed_->unselect();
    pressed_.reset();
}

void ButtonGroup::onExit() {
    if (pressed_) pressed_->unselect();
    pressed_.reset();
    Layer::onExit();
}

}  // namespace eng
