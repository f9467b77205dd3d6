#pragma once
// The last scene: Kipra waves goodbye with a farewell voice, and two seconds after the scene
// starts the app ends itself. Taps and the back key are taken and ignored, so nothing can stop
// or shorten the farewell.
#include "engine/core/Layer.h"
#include "engine/core/Touch.h"

namespace eng {
class Scene;
class Sprite;
class Texture;
}  // namespace eng

class SceneBye : public eng::Layer {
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
    void exitApp();

    eng::Sprite* backdrop = nullptr;
    eng::Texture* byeSheet = nullptr;
    eng::Sprite* chara = nullptr;
};
