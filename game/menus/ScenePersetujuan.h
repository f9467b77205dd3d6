#pragma once
// The parents' gate in front of the settings: three pictures of everyday items in a random order,
// to be pressed on the item buttons in that same order. Only a full match shows the open button.
// A child who cannot read the order is kept out; a grown-up who slips can take presses back with
// undo. Nothing is stored: every visit draws a new puzzle.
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

class ScenePersetujuan : public eng::Layer {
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
    virtual void ButtonOpenCallback(eng::Node* sender);
    virtual void ButtonAbuAbuCallback(eng::Node* sender);
    virtual void ButtonCokelatCallback(eng::Node* sender);
    virtual void ButtonJinggaCallback(eng::Node* sender);
    virtual void ButtonKuningCallback(eng::Node* sender);
    virtual void ButtonPutihCallback(eng::Node* sender);
    virtual void ButtonUndoCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();
    // Brings the buttons in line with the presses so far.
    void check();

    eng::ButtonGroup* menu = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* panel = nullptr;
    eng::Sprite* title = nullptr;
    eng::Sprite* answerBox[3] = {};
    eng::Sprite* questImage[3] = {};
    eng::ImageButton* buttonBack = nullptr;
    eng::ImageButton* buttonOpen = nullptr;
    eng::ImageButton* buttonPen = nullptr;
    eng::ImageButton* buttonDasi = nullptr;
    eng::ImageButton* buttonTopi = nullptr;
    eng::ImageButton* buttonKacaMata = nullptr;
    eng::ImageButton* buttonJam = nullptr;
    eng::ImageButton* buttonUndo = nullptr;
    bool frozen = false;
    int32_t nextScene = 0;  // 0 main menu, 1 settings
    int32_t quest[3] = {};  // items asked, 1 (pen) to 5 (watch)
    int32_t choice[3] = {-1, -1, -1};
    int32_t choiceCount = 0;
    int32_t lastChoice = -1;

  private:
    // What every item button does with its own item number.
    void choose(int item);
};
