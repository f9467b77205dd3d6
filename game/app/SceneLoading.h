#pragma once
// Between the splash and the main menu: the menu backdrop with the title and the maker's logo
// while a bar fills once in one second, then the main menu. No buttons; the back key and
// touches do nothing.
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Touch.h"

namespace eng {
class ButtonGroup;
class ProgressBar;
class Scene;
class Sprite;
}  // namespace eng

class SceneLoading : public eng::Layer {
  public:
    static eng::Scene* scene();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    eng::ButtonGroup* menu = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* barFrame = nullptr;
    eng::ProgressBar* loadingBar = nullptr;
    eng::Sprite* logo = nullptr;
    eng::Sprite* title = nullptr;
    bool frozen = false;
    int32_t nextScene = 0;
};
