#pragma once
// Where the child picks a game: the quick flag quiz or the flag memory game, or goes back to the
// main menu. The buttons are live from the first frame, also while they are still popping in.
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Touch.h"

namespace eng {
class ButtonGroup;
class ImageButton;
class Node;
class Scene;
class Sprite;
}  // namespace eng

class ScenePilihPermainan : public eng::Layer {
  public:
    static eng::Scene* scene();
    // The first focus target: what a child came to this scene for (SceneFramework).
    eng::Node* firstFocus();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);
    virtual void ButtonBackCallback(eng::Node* sender);
    virtual void ButtonTebakCepatCallback(eng::Node* sender);
    virtual void ButtonTebakGambarCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    eng::ButtonGroup* menu = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* title = nullptr;
    eng::ImageButton* buttonBack = nullptr;
    eng::ImageButton* buttonTebakCepat = nullptr;
    eng::ImageButton* buttonTebakGambar = nullptr;
    bool frozen = false;
    int32_t nextScene = 0;  // 0 main menu, 1 quick flag quiz, 2 flag memory game
};
