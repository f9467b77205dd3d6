/*
 * Runs a 60-second quiz in which the child taps one of three flags, tagged 1 to 3. After the
 * opening a tap on the start face leads to afterMulai, which starts the clock and the first
 * question. touchBegan judges each answer and either scores and calls resetSoal or takes points
 * and reopens the flags. bolehKlik guards the flags and frozen the replay button, while belumMulai
 * separates the start from the play. When the clock runs out, playClosing and afterClosing pass
 * the score on through GameNodes::leaveGame.
 */
#include "games/SceneTebakCepat.h"

#include <cstdio>

#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "games/GameNodes.h"
#include "learning/CustomVar.h"
#include "services/NuvikAudio.h"

namespace {
// schedule and unschedule must use the same key, or the clock would tick on after the time is up.
constexpr const char* kTimerKey = "updateTimer";
}

eng::Scene* SceneTebakCepat::scene() {
    return SceneFramework::wrap<SceneTebakCepat>();
}

bool SceneTebakCepat::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneTebakCepat");
    frozen = false;
    bolehKlik = false;
    belumMulai = true;
    score = 0;

    backdrop = GameNodes::sprite("BackdropTepatCepat.png");
    backdrop->setPosition(512, 384);
    addChild(backdrop);
    questionBox = GameNodes::sprite("KotakPertanyaan.png");
    questionBox->setPosition(512, 227);
    questionBox->setVisible(false);
    questionBox->setRotationSkewX(90);
    addChild(questionBox);
    panelTimer = GameNodes::sprite("PanelTimer.png");
    // Both panels start 800 above their resting height of 716; playOpening slides them down or
    // puts them there directly.
    panelTimer->setPosition(557, 1516);
    addChild(panelTimer);
    panelScore = GameNodes::sprite("PanelScore.png");
    panelScore->setPosition(778, 1516);
    addChild(panelScore);

    labelQuestion = GameNodes::label("0000", 35, 780, 60, false);
    labelQuestion->setPosition(402, 38);
    questionBox->addChild(labelQuestion);
    labelQuestion->setText("Loading...");
    labelTimer = GameNodes::label("00:00", 30, 100, 30, false);
    labelTimer->setPosition(110, 35);
    panelTimer->addChild(labelTimer);
    labelScore = GameNodes::label("000", 30, 100, 30, false);
    labelScore->setPosition(110, 35);
    panelScore->addChild(labelScore);

    startPrompt = GameNodes::sprite("Ekspresi1.png");
    rightMark = GameNodes::sprite("Ekspresi2.png");
    wrongMark = GameNodes::sprite("Ekspresi3.png");
    for (eng::Sprite* s : {startPrompt, rightMark, wrongMark}) {
        s->setPosition(512, 384);
        s->setScale(0);
        addChild(s, 2);
    }
    startPrompt->setFocusTarget(true);

    buttonBack = GameNodes::button("ButtonBack1.png", [this](eng::Node* s) { ButtonBackCallback(s); });
    buttonReplay =
        GameNodes::button("ButtonReplaySound1.png", [this](eng::Node* s) { ButtonReplayCallback(s); });
    buttonBack->setPosition(70, 700);
    buttonBack->setScale(0);
    buttonReplay->setPosition(948, 700);
    buttonReplay->setScale(0);
    buttonReplay->setEnabled(false);
    buttonBack->setFocusNeverFirst(true);
    menu = eng::ButtonGroup::create({buttonBack, buttonReplay});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    // No destination yet; 0 leaves by the back button and 1 goes on to the result.
    nextScene = -1;
    playOpening();
    return true;
}

eng::Node* SceneTebakCepat::firstFocus() {
    // The face that starts the game, then the middle flag of the question.
    return belumMulai ? static_cast<eng::Node*>(startPrompt) : childByTag(2);
}

void SceneTebakCepat::playOpening() {
    frozen = true;
    GameNodes::play("sfx/title_bermain_tepat_cepat");
    // bAni is true when coming from the result scene and false from the chooser. Both branches end
    // with the panels at 716 and reach afterOpening after 0.5 s.
    if (CustomVar::bAni) {
        panelTimer->runAction(
            eng::Sequence::create({eng::Ease::backOut(eng::MoveBy::create(0.5f, {0, -800})),
                                   eng::Call::create([this](eng::Node*) { afterOpening(); })}));
        panelScore->runAction(eng::Ease::backOut(eng::MoveBy::create(0.5f, {0, -800})));
        buttonBack->runAction(eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f)));
    } else {
        buttonBack->setScale(1);
        panelScore->setPosition(778, 716);
        panelTimer->setPosition(557, 716);
        SceneFramework::after(this, 0.5f, [this] { afterOpening(); });
    }
}

// `frozen` stays up: the replay button opens only with the first question.
void SceneTebakCepat::afterOpening() {
    startPrompt->runAction(eng::Sequence::create({eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f)),
                                                  eng::Call::create([this](eng::Node*) { setTrueKlik(); })}));
}

void SceneTebakCepat::setTrueKlik() {
    bolehKlik = true;
}

// Before the start only the face reacts, afterwards only the three flags. A tap that misses them,
// or comes while bolehKlik is down, is ignored and costs nothing.
bool SceneTebakCepat::touchBegan(eng::Touch& touch) {
    const eng::Vec2 p = touch.location;
    if (belumMulai) {
        if (!bolehKlik || !startPrompt->worldBoundingBox().contains(p)) return true;
        // Lowered at once so that a second tap cannot run the start sequence twice.
        bolehKlik = false;
        NuvikAudio::stopAllEffects();
        sTouch();
        timeLeft = 60;
        // afterMulai comes at 0.1 + 0.1 + 0.25 + 0.1 = 0.55 s, when the face has already faded
        // out.
        startPrompt->runAction(eng::Sequence::create({
            eng::ScaleTo::create(0.1f, 0.75f),
            eng::Delay::create(0.1f),
            eng::Spawn::create({eng::FadeOut::create(0.25f), eng::ScaleTo::create(0.25f, 1.0f)}),
            eng::Delay::create(0.1f),
            eng::Call::create([this](eng::Node*) { afterMulai(); }),
            eng::Hide::create(),
        }));
        return true;
    }
    if (!bolehKlik) return true;
    eng::Node* flag = flagAt(p);
    if (!flag) return true;

    NuvikAudio::stopAllEffects();
    sTouch();
    bolehKlik = false;
    // Cancels the country's name still waiting to be spoken and a pending unfreeze of the replay
    // button: both belong to the moment before this answer.
    stopAllActions();
    frozen = true;
    buttonReplay->setEnabled(false);

    const eng::Vec2 at = flag->position();
    if (flag->tag() == correctPosition) {
        sBenar();
        rightMark->setLocalZOrder(childCount() + 1);
        // The mark takes 0.2 + 0.1 + 0.1 + 0.5 + 0.2 = 1.1 s; the flags and the question box fold
        // away from that moment on.
        rightMark->runAction(eng::Sequence::create({
            eng::Place::create(at),
            eng::ScaleTo::create(0.2f, 1.0f),
            eng::ScaleTo::create(0.1f, 0.7f),
            eng::Ease::backOut(eng::ScaleTo::create(0.1f, 1.1f)),
            eng::Delay::create(0.5f),
            eng::ScaleTo::create(0.2f, 0),
        }));
        for (int tag = 1; tag <= 3; ++tag)
            if (eng::Node* f = childByTag(tag))
                f->runAction(
                    eng::Sequence::create({eng::Delay::create(1.1f), eng::ScaleTo::create(0.2f, 0)}));
        questionBox->runAction(
            eng::Sequence::create({eng::Delay::create(1.1f), eng::RotateBy::create(0.2f, 90, 0)}));
        // Runs on the layer, so the stopAllActions in updateTimer drops it if the clock runs out
        // first. The points come at 1.1 s and the next question at 1.5 s, after the flags have
        // shrunk away at 1.3 s.
        runAction(eng::Sequence::create({
            eng::Delay::create(1.1f),
            eng::Call::create([this](eng::Node*) { benar(); }),
            eng::Delay::create(0.4f),
            eng::Call::create([this](eng::Node*) { resetSoal(); }),
        }));
    } else {
        sSalah();
        wrongMark->setLocalZOrder(childCount() + 1);
        // Runs on the mark, out of reach of the layer's stopAllActions, so the clock running out
        // does not cancel the penalty. That falls at 1.1 s, and at 1.35 s the same question can be
        // tried again, since the flags stay as they are.
        wrongMark->runAction(eng::Sequence::create({
            eng::Place::create(at),
            eng::ScaleTo::create(0.2f, 1.0f),
            eng::ScaleTo::create(0.1f, 0.7f),
            eng::ScaleTo::create(0.1f, 1.3f),
            eng::Delay::create(0.5f),
            eng::ScaleTo::create(0.2f, 0),
            eng::Call::create([this](eng::Node*) { salah(); }),
            eng::Delay::create(0.25f),
            eng::Call::create([this](eng::Node*) { isBolehKlikFinish(); }),
        }));
    }
    return true;
}

void SceneTebakCepat::touchMoved(eng::Touch&) {}
void SceneTebakCepat::touchEnded(eng::Touch&) {}

void SceneTebakCepat::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonBackCallback(buttonBack);
}

// Takes a world point, because the boxes are in world coordinates. Returns nullptr for a miss; a
// tag without a node is skipped.
eng::Node* SceneTebakCepat::flagAt(eng::Vec2 p) const {
    for (int tag = 1; tag <= 3; ++tag) {
        eng::Node* f = childByTag(tag);
        if (f && f->worldBoundingBox().contains(p)) return f;
    }
    return nullptr;
}

// Clearing belumMulai turns touchBegan from the start face to the flags. The replay button grows
// in here but stays disabled until unfreeze.
void SceneTebakCepat::afterMulai() {
    belumMulai = false;
    schedule([this](float dt) { updateTimer(dt); }, 1.0f, kTimerKey);
    resetSoal();
    buttonReplay->runAction(eng::Ease::backOut(eng::ScaleTo::create(0.35f, 1.0f)));
}

void SceneTebakCepat::isBolehKlikFinish() {
    // Once the time is up nothing reopens the flags: a question that was still growing in, or a
    // wrong answer's feedback still running, would otherwise let a late tap cancel the pending
    // way to the result scene.
    if (nextScene == 1) return;
    bolehKlik = true;
    // The flags open at once, the replay button a second later. An answer within that second
    // cancels this wait through stopAllActions, and the button stays shut until this runs again.
    SceneFramework::after(this, 1.0f, [this] { unfreeze(); });
}

void SceneTebakCepat::unfreeze() {
    frozen = false;
    buttonReplay->setEnabled(true);
}

void SceneTebakCepat::benar() {
    score += 10;
    showScore();
}

// The score stops at zero: from 1 point a wrong answer gives -1, which is raised to 0.
void SceneTebakCepat::salah() {
    score -= 2;
    if (score < 0) score = 0;
    showScore();
}

void SceneTebakCepat::showScore() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", score);
    labelScore->setText(text);
}

// Says the answer's name again and locks itself for a second, so that quick taps cannot pile up
// sounds. bolehKlik is left alone, so a flag can be chosen meanwhile. The numbers 1, 2 and 3 would
// give sfx/bendera/1/2/3.
void SceneTebakCepat::ButtonReplayCallback(eng::Node*) {
    if (frozen) return;
    frozen = true;
    buttonReplay->setEnabled(false);
    NuvikAudio::stopAllEffects();
    sTouch();
    char sound[40];
    std::snprintf(sound, sizeof sound, "sfx/bendera/%d/%d/%d", answerBenua, answerBagian, answerNegara);
    GameNodes::play(sound);
    SceneFramework::after(this, 1.0f, [this] { unfreeze(); });
}

// Zero is tested before counting down, so 00:00 stays up for a full second: from 60 the first tick
// shows 00:59, the sixtieth 00:00, and the sixty-first ends the game.
void SceneTebakCepat::updateTimer(float) {
    if (timeLeft <= 0) {
        nextScene = 1;
        // A right answer whose points are still pending is not counted.
        stopAllActions();
        bolehKlik = false;
        labelTimer->setText("00:00");
        unschedule(kTimerKey);
        NuvikAudio::stopAllEffects();
        GameNodes::play("sfx/timering");
        // Must come after the stopAllActions above, which would cancel this wait as well.
        SceneFramework::after(this, 1.0f, [this] { playClosing(); });
        return;
    }
    --timeLeft;
    const int minutes = timeLeft / 60;
    const int seconds = timeLeft % 60;
    // Seconds up to 9 get a leading zero: 9 left gives 00:09, 10 gives 00:10.
    std::snprintf(timerText, sizeof timerText, seconds <= 9 ? "0%d:0%d" : "0%d:%d", minutes, seconds);
    labelTimer->setText(timerText);
    if (timeLeft <= 9) GameNodes::play("sfx/timetick");
}

// Works in every state, also after the time is up: the result is then dropped.
void SceneTebakCepat::ButtonBackCallback(eng::Node*) {
    SceneFramework::navigate(this, 0);
}

void SceneTebakCepat::playClosing() {
    frozen = true;
    // Halts a flag that is still growing or shrinking, so that it does not work against the
    // closing scale below.
    if (!belumMulai)
        for (int tag = 1; tag <= 3; ++tag)
            if (eng::Node* f = childByTag(tag)) f->stopAllActions();
    if (nextScene == 0) {
        afterClosing();
        return;
    }
    panelTimer->runAction(eng::Sequence::create({eng::Ease::backIn(eng::MoveBy::create(0.5f, {0, 800})),
                                                 eng::Call::create([this](eng::Node*) { afterClosing(); })}));
    panelScore->runAction(eng::Ease::backIn(eng::MoveBy::create(0.5f, {0, 800})));
    buttonBack->runAction(eng::Ease::backIn(eng::ScaleTo::create(0.25f, 0)));
    buttonReplay->runAction(eng::Ease::backIn(eng::ScaleTo::create(0.25f, 0)));
    questionBox->runAction(eng::Ease::backIn(eng::MoveBy::create(0.5f, {0, -800})));
    for (int tag = 1; tag <= 3; ++tag)
        if (eng::Node* f = childByTag(tag)) f->runAction(eng::Ease::backIn(eng::ScaleTo::create(0.25f, 0)));
    if (belumMulai) startPrompt->runAction(eng::Ease::backIn(eng::ScaleTo::create(0.5f, 0)));
    if (!bolehKlik) {
        rightMark->runAction(eng::Ease::backIn(eng::ScaleTo::create(0.5f, 0)));
        wrongMark->runAction(eng::Ease::backIn(eng::ScaleTo::create(0.5f, 0)));
    }
    SceneFramework::after(this, 0.75f, [this] { afterClosing(); });
}

void SceneTebakCepat::afterClosing() {
    // The 2 and the entry name are the pair SceneResult::fillTexts uses for this game; change them
    // in both places.
    GameNodes::leaveGame(this, nextScene, 2, score, "HighTebakCepat");
}

void SceneTebakCepat::sTouch() {
    GameNodes::play("sfx/touch");
}
void SceneTebakCepat::sBenar() {
    GameNodes::play("sfx/star");
}
void SceneTebakCepat::sSalah() {
    GameNodes::play("sfx/wrong");
}
void SceneTebakCepat::sQuest() {
    GameNodes::play("sfx/quest");
}
// Uses the voice numbers, while the replay button uses the answer numbers; both build the same
// form of path.
void SceneTebakCepat::sBendera() {
    char sound[40];
    std::snprintf(sound, sizeof sound, "sfx/bendera/%d/%d/%d", voiceBenua, voiceBagian, voiceNegara);
    GameNodes::play(sound);
}
