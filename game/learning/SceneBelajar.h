#pragma once
// The flags of the chosen region, with their spoken names. View 1 shows one flag at a time, large,
// with next and previous and the country's name below; view 2 shows the whole region as a grid in
// which a touched flag pops its name up. The mode toggle switches between them; back returns to
// the chooser, which reopens on the same continent's regions.
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Touch.h"
#include "learning/CountryCatalogue.h"

namespace eng {
class ButtonGroup;
class ImageButton;
class Label;
class Node;
class Scene;
class Sprite;
class ToggleButton;
}  // namespace eng

class SceneBelajar : public eng::Layer {
  public:
    static eng::Scene* scene();
    // The first focus target: what a child came to this scene for (SceneFramework).
    eng::Node* firstFocus();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);
    virtual void defaultButtonCallBack(eng::Node* sender);
    virtual void ButtonNextCallback(eng::Node* sender);
    virtual void ButtonPrevCallback(eng::Node* sender);
    virtual void ButtonBackCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void playClosing();
    void afterClosing();
    void unfreeze();

    void resetMode1();
    void resetMode2();
    void inisialTxt();
    void setNamaBagian();
    void setNamaNegara();
    void sBendera();
    void sTouch();

    // Flag n of the region (child with tag n), or nullptr before view 1 first made them.
    eng::Sprite* bendera(int n) const;

    // Grid cell n (1..20) of view 2: five columns, four rows, filled row by row from the top left.
    static eng::Vec2 gridCell(int n);

    bool frozen = false;
    int32_t indexNegara = 1;
    int32_t nextScene = 0;
    const char* namaBagian[CountryCatalogue::kMaxBagian] = {};
    const char* namaNegara[CountryCatalogue::kMaxNegara] = {};

    eng::Sprite* backdrop = nullptr;
    eng::Sprite* boxBendera = nullptr;
    eng::Sprite* boxNamaNegara = nullptr;
    eng::Label* labelBagian = nullptr;
    eng::Label* labelNegara = nullptr;
    eng::ButtonGroup* menu = nullptr;
    eng::ImageButton* buttonBack = nullptr;
    eng::ImageButton* buttonNext = nullptr;
    eng::ImageButton* buttonPrev = nullptr;
    eng::ToggleButton* toggleMode = nullptr;

  private:
    void showCountry(int index);
    void wobbleGrid(eng::Sprite* flag, int n);
};
