#pragma once
// The hub: title and character, learn and play, the parents' settings behind the gate, the music
// switch, the sticker shop, and on the back key an exit panel that asks for a review before the
// app is left through the farewell scene. Nothing here waits for the opening: the buttons and
// taps work while the title still flies in.
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Touch.h"
#include "engine/core/actions/Action.h"

namespace eng {
class ButtonGroup;
class ColorLayer;
class ImageButton;
class Node;
class Scene;
class Sprite;
class ToggleButton;
}  // namespace eng

class SceneMenu : public eng::Layer {
  public:
    static eng::Scene* scene();
    // The first focus target: what a child came to this scene for (SceneFramework).
    eng::Node* firstFocus();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);
    virtual void ButtonBelajarCallback(eng::Node* sender);
    virtual void ButtonBermainCallback(eng::Node* sender);
    virtual void ButtonSettingsCallback(eng::Node* sender);
    virtual void ButtonMusicCallback(eng::Node* sender);
    virtual void ButtonCloseExitCallback(eng::Node* sender);
    virtual void ButtonReviewCallback(eng::Node* sender);
    virtual void ButtonNantiSajaCallback(eng::Node* sender);
    virtual void ButtonStickerCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    void aniTitle();
    void sTitleSub();
    void bTitleEnd();
    void aniKipra();
    void bKipraEnd();
    void aniBelajarIdle();
    void aniBermainIdle();
    void bTouch();

    eng::ButtonGroup* menu = nullptr;
    eng::ButtonGroup* exitMenu = nullptr;
    eng::ImageButton* buttonBelajar = nullptr;
    eng::ImageButton* buttonBermain = nullptr;
    eng::ImageButton* buttonSettings = nullptr;
    eng::ImageButton* buttonSticker = nullptr;
    eng::ToggleButton* buttonMusic = nullptr;
    eng::ImageButton* buttonNantiSaja = nullptr;
    eng::ImageButton* buttonReview = nullptr;
    eng::ImageButton* buttonClose = nullptr;
    eng::ColorLayer* dimCover = nullptr;
    eng::Sprite* panelExit = nullptr;
    eng::Sprite* exitTitle = nullptr;
    eng::Sprite* textReview = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* chara = nullptr;
    eng::Sprite* title = nullptr;
    // The running title pop-and-voice; held so the back key can tell whether it still runs.
    eng::Ref<eng::Action> titleAction;
    bool frozen = false;
    bool titleReady = false;
    bool charaReady = true;
    int32_t nextScene = 0;

    // While the exit panel is up or moving (until bTouch) the title and character taps are off,
    // and the dim cover claims every touch the panel's own buttons leave.
    bool touchSuspended = false;
    // A close of the exit panel is under way (until bTouch). A second close then would move the
    // panel a further 650 up, from where no later opening brings it back on screen.
    bool exitClosing = false;
    // The exit panel asks for a review only where the store's page is configured.
    bool reviewOffered = false;

  private:
    void openExitPanel();
    void showExitPanelParts(bool shown);
    void shieldBehindExitPanel();
    bool exitButtonReady(eng::Node* button) const;
};
