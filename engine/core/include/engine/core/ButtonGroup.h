#pragma once
// Holds buttons and presses them from touches through one swallowing touch listener: it claims
// a touch that begins on an enabled, visible button (the one drawn last when they overlap),
// highlights it while the finger stays on it, and activates it when the touch ends on it.
// Positioned at (0, 0), full-screen, anchor at the bottom-left.
#include <vector>

#include "engine/core/Button.h"
#include "engine/core/Layer.h"
#include "engine/core/TouchListener.h"

namespace eng {

class ButtonGroup : public Layer {
  public:
    ButtonGroup();
    static ButtonGroup* create(const std::vector<Button*>& items = {});
    void addButton(Button* b);
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // The button under a world point that may be pressed, or nullptr.
    Button* buttonAt(Vec2 world) const;
    Button* pressedButton() const { return pressed_.get(); }
    TouchListener* listener() const { return listener_.get(); }

    void onExit() override;

  private:
    bool began(Touch& t);
    void moved(Touch& t);
    void ended(Touch& t);
    void cancelled(Touch& t);

    Ref<TouchListener> listener_;
    Ref<Button> pressed_;
    bool enabled_ = true;
};

}  // namespace eng
