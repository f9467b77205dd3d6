#pragma once
// Small node makers the game scenes share: pictures and buttons through the resource helpers,
// with an empty stand-in when a picture cannot be made (the helpers have logged the miss), so a
// scene always keeps its layout and its course.
#include <string>

#include "services/NuvikRes.h"

namespace eng {
class Action;
class ImageButton;
class Label;
class Sprite;
}  // namespace eng

class GameNodes {
  public:
    GameNodes() = delete;

    static eng::Sprite* sprite(const std::string& name);
    // A picture loaded straight from its path under the asset tree (no resource folder).
    static eng::Sprite* spriteAt(const std::string& path);
    static eng::ImageButton* button(const std::string& name, NuvikRes::ButtonCallback callback);
    // "fonts/Dimbo.ttf" in the games' brown, (147, 61, 2).
    static eng::Label* label(const std::string& text, float size, float width, float height, bool middle);
    // An effect at the effect volume.
    static int play(const std::string& sound);
};
