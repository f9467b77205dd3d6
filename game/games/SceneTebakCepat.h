#pragma once
// The quick flag quiz: after the start picture is tapped the child has sixty seconds to answer as
// many questions as possible. Each question names a country and shows three flags; the right one
// scores 10 and brings the next question, a wrong one costs 2 (never below 0) and leaves the
// question open. When the time is up the score and its stars go to the result scene.
#include <cstdint>
#include <string>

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
}  // namespace eng

class SceneTebakCepat : public eng::Layer {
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
    virtual void ButtonReplayCallback(eng::Node* sender);

    void playOpening();
    void afterOpening();
    void setTrueKlik();
    void afterMulai();
    void isBolehKlikFinish();
    void unfreeze();
    void benar();
    void salah();
    void updateTimer(float dt);
    void playClosing();
    void afterClosing();

    // Questions: what is asked, which flags are offered and where.
    void resetSoal();
    int randomBagian(int benua);
    int randomNegara(int benua, int bagian);
    void inisialTxt(int benua, int bagian);
    // The question shown for a country: "Manakah bendera negara <nama>?", or in English (language
    // 1) the English spoken prompt followed by the name, "Which is the flag of <nama>?".
    static std::string pertanyaan(const std::string& nama, int language);

    void sTouch();
    void sBenar();
    void sSalah();
    void sQuest();
    void sBendera();

    eng::ButtonGroup* menu = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* questionBox = nullptr;
    eng::Sprite* panelTimer = nullptr;
    eng::Sprite* panelScore = nullptr;
    eng::Sprite* startPrompt = nullptr;
    eng::Sprite* rightMark = nullptr;
    eng::Sprite* wrongMark = nullptr;
    eng::ImageButton* buttonBack = nullptr;
    eng::ImageButton* buttonReplay = nullptr;
    eng::Label* labelQuestion = nullptr;
    eng::Label* labelTimer = nullptr;
    eng::Label* labelScore = nullptr;
    bool bolehKlik = false;
    bool belumMulai = true;
    bool frozen = false;
    char timerText[36] = {};
    const char* namaNegara[CountryCatalogue::kMaxNegara] = {};
    int32_t nextScene = -1;  // -1 none, 0 the game chooser, 1 the result scene
    int32_t answerBenua = -1;
    int32_t answerBagian = -1;
    int32_t answerNegara = -1;
    int32_t score = 0;
    int32_t correctPosition = 1;
    int32_t timeLeft = 60;
    int32_t voiceBenua = 1;
    int32_t voiceBagian = 2;
    int32_t voiceNegara = 3;

  private:
    void showScore();
    // The flag sprite that answers a touch (tags 1 to 3, first hit wins), or nullptr.
    eng::Node* flagAt(eng::Vec2 p) const;
};
