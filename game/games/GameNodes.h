#pragma once
// Small node makers the game scenes share: pictures and buttons through the resource helpers,
// with an empty stand-in when a picture cannot be made (the helpers have logged the miss), so a
// scene always keeps its layout and its course.
#include <string>

#include "services/NuvikRes.h"

namespace eng {
class Action;
class Layer;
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

    // The end of a game's closing. Everything of the scene stops, its children's actions and
    // timers too: the scene stays on screen during the transition, and a tick or a judgement
    // left running must not lead anywhere a second time. The menus' theme comes back; then
    // nextScene 0 opens the game chooser, 1 the result scene with this game's result (`game` as
    // in GlobalVar::resultsGame, its stars from `score` and the stored best under `highKey`).
    static void leaveGame(eng::Layer* scene, int nextScene, int game, int score, const char* highKey);
};
