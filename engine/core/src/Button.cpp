#include "engine/core/Button.h"

namespace eng {

Button::Button() {
    setAnchor({0.5f, 0.5f});
    // Fading or tinting a button fades or tints what it shows.
    setCascadeOpacity(true);
    setCascadeColor(true);
    setFocusTarget(true);
}

void Button::setEnabled(bool on) {
    enabled_ = on;
    if (!on) selected_ = false;
    refreshLook();
}

void Button::select() {
    selected_ = true;
    refreshLook();
}

void Button::unselect() {
    selected_ = false;
    refreshLook();
}

void Button::activate() {
    if (!enabled_) return;
    // The callback may remove this button; keep it alive until the call returns.
    Ref<Button> keep(this);
    if (callback_) callback_(this);
}

}  // namespace eng
