#pragma once
// A button of three images: normal, pressed (shown while selected) and disabled (shown while
// disabled); a missing pressed/disabled image shows the normal one. The images are children
// laid out from their bottom-left corner (anchor (0, 0) at (0, 0)) unless the caller moves them;
// the button's content size is the normal image's, its anchor the centre.
#include "engine/core/Button.h"

namespace eng {

class ImageButton : public Button {
  public:
    ImageButton();
    static ImageButton* create(Node* normal, Node* pressed = nullptr, Node* disabled = nullptr,
                               Callback cb = nullptr);
    void setNormalImage(Node* n);
    void setPressedImage(Node* n);
    void setDisabledImage(Node* n);
    Node* normalImage() const { return normal_; }
    Node* pressedImage() const { return pressed_; }
    Node* disabledImage() const { return disabled_; }

  protected:
    void refreshLook() override;

  private:
    void replaceImage(Node*& slot, Node* n, int z);
    Node* normal_ = nullptr;
    Node* pressed_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace eng
