#pragma once
// A button with several states, each an image button; it shows the selected one. Pressing it
// moves to the next state (wrapping) and then runs its callback, so the callback sees the new
// index.
#include <vector>

#include "engine/core/Button.h"
#include "engine/core/ImageButton.h"

namespace eng {

class ToggleButton : public Button {
  public:
    static ToggleButton* create(const std::vector<ImageButton*>& items, Callback cb = nullptr);
    void addItem(ImageButton* item);
    const std::vector<ImageButton*>& items() const { return items_; }
    void setSelectedIndex(int i);
    int selectedIndex() const { return index_; }
    ImageButton* selectedItem() const;

    void setEnabled(bool on) override;
    void select() override;
    void unselect() override;
    void activate() override;

  private:
    void refresh();
    std::vector<ImageButton*> items_;
    int index_ = 0;
};

}  // namespace eng
