#pragma once
// The parents' page behind the gate: five links the host carries out (rating, the maker's other
// apps, mail, two social pages) and home back to the main menu. The links never leave the page.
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

class SceneSettings : public eng::Layer {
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
    virtual void ButtonRateCallback(eng::Node* sender);
    virtual void ButtonMoreCallback(eng::Node* sender);
    virtual void ButtonMailCallback(eng::Node* sender);
    virtual void ButtonFacebookCallback(eng::Node* sender);
    virtual void ButtonTwitterCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    eng::ButtonGroup* menu = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* panel = nullptr;
    eng::ImageButton* buttonHome = nullptr;
    eng::ImageButton* buttonRate = nullptr;
    eng::ImageButton* buttonMore = nullptr;
    eng::ImageButton* buttonMail = nullptr;
    eng::ImageButton* buttonFacebook = nullptr;
    eng::ImageButton* buttonTwitter = nullptr;
    bool frozen = false;
    int32_t nextScene = 0;  // always the main menu
};
