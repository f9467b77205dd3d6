#pragma once
// Where the child picks what to learn: one of five continents, then one of that continent's
// regions. Both views live on one layer from the start and are switched only by actions: the
// continent buttons shrink away, the title turns over to the continent's own title and the
// region buttons pop up. A region closes into the flag-learning scene; back goes from the
// region view to the continent view and from there to the menu.
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Touch.h"
#include "engine/core/Vec2.h"

namespace eng {
class ButtonGroup;
class ImageButton;
class Node;
class Scene;
class Sprite;
}  // namespace eng

class ScenePilihBenua : public eng::Layer {
  public:
    static eng::Scene* scene();
    // Loads the pictures of the chooser's first frame ahead of it (the menu, once it stands).
    static void preparePictures();
    // The first focus target: what a child came to this scene for (SceneFramework).
    eng::Node* firstFocus();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);
    virtual void ButtonBenuaAustraliaCallback(eng::Node* sender);
    virtual void ButtonBenuaAmerikaCallback(eng::Node* sender);
    virtual void ButtonBenuaAsiaCallback(eng::Node* sender);
    virtual void ButtonBenuaAfrikaCallback(eng::Node* sender);
    virtual void ButtonBenuaEropaCallback(eng::Node* sender);
    virtual void ButtonBackCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    void setViewBenua();
    void setViewKawasan();
    void aniTouchBegan(eng::Node* node);

    // The region buttons of a continent (1..5) and how many it has; nullptr / 0 outside.
    eng::Sprite** kawasanOf(int benua);
    static int jumlahKawasan(int benua);

    bool frozen = false;
    int32_t nextScene = 0;
    int32_t viewMode = 0;
    float delayKawasan = 0;

    eng::Sprite* backdrop = nullptr;
    eng::Sprite* stroke = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* titleBenua = nullptr;
    eng::ButtonGroup* menu = nullptr;
    eng::ImageButton* buttonBack = nullptr;
    eng::ImageButton* buttonBenuaAustralia = nullptr;
    eng::ImageButton* buttonBenuaEropa = nullptr;
    eng::ImageButton* buttonBenuaAfrika = nullptr;
    eng::ImageButton* buttonBenuaAmerika = nullptr;
    eng::ImageButton* buttonBenuaAsia = nullptr;
    eng::Sprite* kawasanAustralia[2] = {};
    eng::Sprite* kawasanAmerika[3] = {};
    eng::Sprite* kawasanAsia[5] = {};
    eng::Sprite* kawasanAfrika[5] = {};
    eng::Sprite* kawasanEropa[5] = {};
    eng::Vec2 posAustralia[2];
    eng::Vec2 posAmerika[3];
    eng::Vec2 posKawasan[5];

  private:
    void chooseBenua(int benua);
};
