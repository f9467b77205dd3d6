#pragma once
// The end of a game: its icon, the score, the best score as it stood before, and 0 to 3 stars,
// each with a chime and a burst of star particles. Records a new best score, then offers home
// (the main menu) and restart (the same game again; the back key does the same).
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Touch.h"

namespace eng {
class ButtonGroup;
class ColorLayer;
class ImageButton;
class Label;
class Node;
class Scene;
class Sprite;
}  // namespace eng

class SceneResult : public eng::Layer {
  public:
    static eng::Scene* scene();
    // The first focus target: what a child came to this scene for (SceneFramework).
    eng::Node* firstFocus();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);
    virtual void ButtonHomeCallback(eng::Node* sender);
    virtual void ButtonRestartCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void showButton();
    void sStar1();
    void sStar2();
    void sStar3();
    void sResult();
    void sApplause();
    void playClosing();
    void afterClosing();
    void unfreeze();

    eng::ButtonGroup* menu = nullptr;
    eng::ColorLayer* dimCover = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* panelExit = nullptr;
    eng::Sprite* gameIcon = nullptr;
    eng::Sprite* starBar = nullptr;
    eng::Sprite* star1 = nullptr;
    eng::Sprite* star2 = nullptr;
    eng::Sprite* star3 = nullptr;
    eng::Sprite* scoreBox = nullptr;
    eng::Label* labelScore = nullptr;
    eng::Label* labelBest = nullptr;
    eng::ImageButton* buttonHome = nullptr;
    eng::ImageButton* buttonRestart = nullptr;
    bool frozen = false;
    int32_t nextScene = 0;  // 0 main menu, 1 flag memory game, 2 quick flag quiz

  private:
    void fillTexts();
    void burstAt(eng::Node* star);
};
