#pragma once
// The flag memory game: after the start picture is tapped a 120-second clock runs over up to five
// boards of 4, 6, 8, 12 and 20 face-down cards. Each board first shows every card for a moment;
// then the child turns two at a time: a matching pair of flags scores 10 and stays open, a wrong
// pair costs 2 (never below 0) and turns back. The fifth board cleared, or the clock at zero,
// ends the game with its score and stars in the result scene.
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Touch.h"
#include "engine/core/Vec2.h"

namespace eng {
class ButtonGroup;
class ImageButton;
class Label;
class Node;
class Scene;
class Sprite;
}  // namespace eng

class SceneGameTebakGambar : public eng::Layer {
  public:
    static constexpr int kMaxCards = 20;
    static constexpr int kCardTag = 212;  // card i carries kCardTag + i

    static eng::Scene* scene();
    // The first focus target: what a child came to this scene for (SceneFramework).
    eng::Node* firstFocus();

    bool init() override;
    virtual bool touchBegan(eng::Touch& touch);
    virtual void touchMoved(eng::Touch& touch);
    virtual void touchEnded(eng::Touch& touch);
    virtual void keyReleased(int keyCode);
    virtual void ButtonBackCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void unfreeze();
    void bReady();
    void bReadyEnd();
    void start();
    void resetPlay();
    void randomGambar();
    // Whether entry k of gambarIndex equals any other entry (so it must be drawn again).
    bool isBeda(int k);
    void randomPosisi();
    void bukaSemua();
    void pasangGambarWithParam(eng::Node* card);
    void cekKartu();
    bool cekMenang();
    void hapusGambar1();
    void hapusGambar2();
    void bKartuFinish();
    void sBintang();
    void sKartuWrong();
    void updateTimer(float dt);
    void showResult();
    void playClosing();
    void afterClosing();

    void sQuest();
    void sKartuOpen();
    void sKartuBack();

    // The card node of card i of the current board, or nullptr.
    eng::Node* card(int i) const;
    // Centre of card i on the current board.
    eng::Vec2 cardCentre(int i) const;

    eng::ButtonGroup* menu = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* panelTimer = nullptr;
    eng::Sprite* panelScore = nullptr;
    eng::Sprite* startPrompt = nullptr;
    eng::ImageButton* buttonBack = nullptr;
    eng::Label* labelTimer = nullptr;
    eng::Label* labelScore = nullptr;
    bool frozen = false;
    bool bolehKlik = false;
    bool readyToStart = false;
    int32_t nextScene = 0;  // 0 the game chooser, 1 the result scene
    int gambarIndex[10] = {};
    int kartuState[kMaxCards] = {};  // 0 closed, 1 turned and not yet judged, 2 matched
    int posisi[kMaxCards] = {};
    int32_t level = 1;
    int32_t firstCard = 0;
    int32_t secondCard = 0;
    int32_t cardCount = 0;
    int32_t imageCount = 10;
    int32_t openCount = 0;
    int32_t score = 0;
    int32_t timeLeft = 120;
    const char* gambar[10] = {};
    float cardScale = 1;
    float flagScale = 1;

  private:
    void showScore();
    // The turn of a card: sound, fold to an edge, toggle its face, unfold.
    void turnCard(eng::Node* card, bool thenJudge);
};
