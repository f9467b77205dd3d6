#pragma once
// Something a ButtonGroup can press: enabled flag, highlight while touched, press callback that
// receives the sender. activate() presses it from code.
#include <functional>

#include "engine/core/Node.h"

namespace eng {

class Button : public Node {
  public:
    using Callback = std::function<void(Node* sender)>;
    Button();
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& callback() const { return callback_; }
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Highlight on (touch began on it) and off.
    virtual void select();
    virtual void unselect();
    bool isSelected() const { return selected_; }
    // Runs the press: subclasses may change state first, then the callback gets the sender.
    virtual void activate();

  protected:
    virtual void refreshLook() {}

  private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace eng
