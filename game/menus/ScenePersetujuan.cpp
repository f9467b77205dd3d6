/*
 * Puts up a picture puzzle that has to be solved before the settings scene opens. init draws three
 * item numbers and shows them as pictures. Each item press goes through choose, which fills the
 * next answer slot, and undo empties the last one. Both end in check, which compares the slots
 * with the question and swaps the item buttons for the open button on a match. Leaving passes a
 * number to SceneFramework::navigate, and afterClosing picks the next scene from nextScene: 0 is
 * the menu, 1 the settings.
 */
#include "menus/ScenePersetujuan.h"

#include <string>

#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Sprite.h"
#include "learning/CustomVar.h"
#include "menus/SceneMenu.h"
#include "menus/SceneSettings.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

namespace {

// Question picture i and answer slot i share kBoxX[i], so each answer stands in the same column as
// its question, 99 units apart.
constexpr float kBoxX[3] = {310, 512, 714};
constexpr float kBoxY = 424;
constexpr float kQuestY = 523;
// Everything but the back button leaves to the left when the gate opens.
constexpr eng::Vec2 kLeaveLeft{-1000, 0};

void sTouch() {
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
}

// The resource helpers log a picture they cannot make; an empty node keeps its place so the
// gate still works without it.
eng::Sprite* sprite(const std::string& name) {
    eng::Sprite* s = NuvikRes::createSprite(name, false);
    return s ? s : eng::Sprite::create();
}

// init uses the returned button without a null check, so the fallback must be a real button. It
// carries the same callback.
eng::ImageButton* button(const char* name, NuvikRes::ButtonCallback cb) {
    eng::ImageButton* b = NuvikRes::createButton(name, cb, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create(), nullptr, nullptr, cb);
}

eng::Action* afterDelay(float delay, eng::TimedAction* a) {
    return eng::Sequence::create({eng::Delay::create(delay), a});
}

eng::TimedAction* popIn() {
    return eng::Ease::backOut(eng::ScaleTo::create(0.45f, 1.0f));
}

// The move is relative, so one helper serves nodes at any x. The ease draws back slightly to the
// right before the node goes left.
eng::TimedAction* leave(float seconds) {
    return eng::Ease::backIn(eng::MoveBy::create(seconds, kLeaveLeft));
}

}  // namespace

eng::Scene* ScenePersetujuan::scene() {
    return SceneFramework::wrap<ScenePersetujuan>();
}

eng::Node* ScenePersetujuan::firstFocus() {
    // The open button once the puzzle is solved, else the first item.
    return buttonOpen->isVisible() ? static_cast<eng::Node*>(buttonOpen) : static_cast<eng::Node*>(buttonPen);
}

bool ScenePersetujuan::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("ScenePersetujuan");
    frozen = false;
    nextScene = 0;
    choiceCount = 0;
    lastChoice = -1;
    // -1 marks an empty slot. No item has that number, so check cannot match a slot that is still
    // unfilled.
    for (int32_t& c : choice) c = -1;

    // Drawn in this order from the shared engine, so a seeded run asks the same puzzle. Only the
    // first two are kept apart: a repeated third item is part of the puzzle.
    quest[0] = GlobalVar::getRandom(1, 5);
    quest[1] = GlobalVar::getRandom(1, 5);
    quest[2] = GlobalVar::getRandom(1, 5);
    while (quest[0] == quest[1]) quest[0] = GlobalVar::getRandom(1, 5);

    backdrop = sprite("BackdropPilihBenua.png");
    title = sprite("TitleKhususOrtu.png");
    panel = sprite("PanelPersetujuan.png");
    backdrop->setPosition(512, 384);
    title->setPosition(512, 650);
    panel->setPosition(512, 424);
    addChild(backdrop, 0);
    addChild(panel, 0);
    addChild(title, 0);
    for (int i = 0; i < 3; ++i) {
        answerBox[i] = eng::Sprite::create();
        answerBox[i]->setPosition(kBoxX[i], kBoxY);
        answerBox[i]->setVisible(false);
        // Question and answer pictures use the same numbering: a 3 here loads Quest3.png, and
        // pressing item 3 loads UserChoice3.png.
        questImage[i] = sprite("Quest" + std::to_string(quest[i]) + ".png");
        questImage[i]->setPosition(kBoxX[i], kQuestY);
        addChild(answerBox[i], 0);
        addChild(questImage[i], 0);
    }

    buttonBack = button("ButtonBack1.png", [this](eng::Node* s) { ButtonBackCallback(s); });
    buttonOpen = button("ButtonOpen1.png", [this](eng::Node* s) { ButtonOpenCallback(s); });
    buttonPen = button("ButtonPen1.png", [this](eng::Node* s) { ButtonAbuAbuCallback(s); });
    buttonDasi = button("ButtonDasi1.png", [this](eng::Node* s) { ButtonCokelatCallback(s); });
    buttonTopi = button("ButtonTopi1.png", [this](eng::Node* s) { ButtonJinggaCallback(s); });
    buttonKacaMata = button("ButtonKacaMata1.png", [this](eng::Node* s) { ButtonKuningCallback(s); });
    buttonJam = button("ButtonJam1.png", [this](eng::Node* s) { ButtonPutihCallback(s); });
    buttonUndo = button("ButtonUndo1.png", [this](eng::Node* s) { ButtonUndoCallback(s); });
    buttonBack->setPosition(-30, 800);
    // This is the same spot as buttonTopi. The two never show together, because check gives them
    // opposite visibility.
    buttonOpen->setPosition(512, 258);
    buttonPen->setPosition(221, 258);
    buttonDasi->setPosition(366, 258);
    buttonTopi->setPosition(512, 258);
    buttonKacaMata->setPosition(656, 258);
    buttonJam->setPosition(801, 258);
    buttonUndo->setPosition(852, 423);
    buttonOpen->setVisible(false);
    buttonUndo->setVisible(false);

    panel->setScale(0);
    for (eng::Sprite* q : questImage) q->setScale(0);
    for (eng::ImageButton* b : {buttonPen, buttonDasi, buttonTopi, buttonKacaMata, buttonJam}) b->setScale(0);
    // Only the height starts at zero, so the title unfolds vertically while its width stays full.
    title->setScaleY(0);

    buttonBack->setFocusNeverFirst(true);
    menu = eng::ButtonGroup::create(
        {buttonBack, buttonOpen, buttonPen, buttonDasi, buttonTopi, buttonKacaMata, buttonJam, buttonUndo});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    // Must come after every node is built and given its starting scale, since it runs actions on
    // them.
    playOpening();
    return true;
}

bool ScenePersetujuan::touchBegan(eng::Touch&) {
    return true;
}
void ScenePersetujuan::touchMoved(eng::Touch&) {}
void ScenePersetujuan::touchEnded(eng::Touch&) {}

void ScenePersetujuan::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonBackCallback(buttonBack);
}

void ScenePersetujuan::playOpening() {
    frozen = true;
    // From (-30, 800) this brings the button to (70, 700). The move is relative, so it depends on
    // the start position set in init.
    buttonBack->runAction(afterDelay(1.0f, eng::MoveBy::create(0.35f, {100, -100})));
    panel->runAction(afterDelay(0.9f, eng::Ease::sineOut(eng::ScaleTo::create(0.45f, 1.0f))));
    title->runAction(afterDelay(1.5f, eng::Ease::bounceOut(eng::ScaleTo::create(0.45f, 1.0f))));
    const float questDelay[3] = {1.38f, 0.8f, 0.95f};
    for (int i = 0; i < 3; ++i) questImage[i]->runAction(afterDelay(questDelay[i], popIn()));
    buttonPen->runAction(afterDelay(1.15f, popIn()));
    buttonDasi->runAction(afterDelay(1.48f, popIn()));
    buttonTopi->runAction(afterDelay(1.25f, popIn()));
    buttonKacaMata->runAction(afterDelay(0.9f, popIn()));
    buttonJam->runAction(afterDelay(1.0f, popIn()));
    // frozen drops at 1.5 s, a little before the motion ends: buttonDasi settles at 1.93 s and the
    // title at 1.95 s.
    SceneFramework::after(this, 1.5f, [this] { afterOpening(); });
}

void ScenePersetujuan::afterOpening() {
    frozen = false;
}

void ScenePersetujuan::unfreeze() {
    frozen = false;
}

void ScenePersetujuan::choose(int item) {
    sTouch();
    // The item buttons are disabled at three presses; a press that still arrives has no place.
    if (choiceCount >= 3) return;
    lastChoice = item;
    // The slot is written before check runs, which reads all three. With one item already chosen,
    // the new one goes into slot 1 and the count becomes 2.
    choice[choiceCount] = item;
    answerBox[choiceCount]->setVisible(true);
    choiceCount = choiceCount + 1;
    NuvikRes::initSprite(answerBox[choiceCount - 1], "gfx/UserChoice" + std::to_string(item) + ".png", true);
    check();
}

// The callback names do not follow the button names. By the binding in init, items 1 to 5 are Pen,
// Dasi, Topi, KacaMata and Jam, and these numbers must agree with the picture files.
void ScenePersetujuan::ButtonAbuAbuCallback(eng::Node*) {
    choose(1);
}
void ScenePersetujuan::ButtonCokelatCallback(eng::Node*) {
    choose(2);
}
void ScenePersetujuan::ButtonJinggaCallback(eng::Node*) {
    choose(3);
}
void ScenePersetujuan::ButtonKuningCallback(eng::Node*) {
    choose(4);
}
void ScenePersetujuan::ButtonPutihCallback(eng::Node*) {
    choose(5);
}

void ScenePersetujuan::ButtonUndoCallback(eng::Node*) {
    sTouch();
    // Undo is hidden with nothing to take back; a press that still arrives has nothing to undo.
    if (choiceCount <= 0) return;
    // Lowering the count first makes it the index of the last filled slot: from 3 it becomes 2,
    // and slot 2 is cleared. After a solved puzzle this also brings the item buttons back through
    // check.
    choiceCount = choiceCount - 1;
    answerBox[choiceCount]->setVisible(false);
    choice[choiceCount] = -1;
    if (choiceCount == 0) buttonUndo->setVisible(false);
    check();
}

void ScenePersetujuan::check() {
    eng::ImageButton* items[] = {buttonPen, buttonDasi, buttonTopi, buttonKacaMata, buttonJam};
    if (choiceCount > 0) {
        buttonUndo->setVisible(true);
        // Three answers lock the items until an undo. The empty case needs no enabling, because
        // going down from 3 passes through 2, which has already enabled them.
        for (eng::ImageButton* b : items) b->setEnabled(choiceCount != 3);
    } else {
        buttonUndo->setVisible(false);
    }
    // Order counts: for the question 2, 4, 2 the answer 2, 2, 4 fails. A wrong full answer leaves
    // the items visible but disabled, with undo still available.
    const bool solved = choice[0] == quest[0] && choice[1] == quest[1] && choice[2] == quest[2];
    buttonOpen->setVisible(solved);
    for (eng::ImageButton* b : items) b->setVisible(!solved);
}

void ScenePersetujuan::ButtonBackCallback(eng::Node*) {
    SceneFramework::navigate(this, 0);
}

void ScenePersetujuan::ButtonOpenCallback(eng::Node*) {
    SceneFramework::navigate(this, 1);
}

void ScenePersetujuan::playClosing() {
    frozen = true;
    // Only the way to the settings has a closing animation; otherwise the scene changes at once.
    if (nextScene != 1) {
        afterClosing();
        return;
    }
    panel->runAction(leave(1.3f));
    title->runAction(leave(0.85f));
    const float questTime[3] = {1.0f, 1.2f, 0.9f};
    const float boxTime[3] = {1.18f, 1.12f, 1.16f};
    for (int i = 0; i < 3; ++i) {
        questImage[i]->runAction(leave(questTime[i]));
        answerBox[i]->runAction(leave(boxTime[i]));
    }
    buttonPen->runAction(leave(1.25f));
    buttonDasi->runAction(leave(1.15f));
    buttonTopi->runAction(leave(1.05f));
    buttonKacaMata->runAction(leave(0.95f));
    buttonJam->runAction(leave(1.1f));
    buttonOpen->runAction(leave(1.19f));
    buttonUndo->runAction(leave(1.17f));
    // Equals the panel's 1.3 s, the longest of the moves, so everything has gone before the scene
    // is replaced. A longer move above needs a longer wait here.
    SceneFramework::after(this, 1.3f, [this] { afterClosing(); });
}

void ScenePersetujuan::afterClosing() {
    stopAllActions();
    NuvikAudio::stopAllEffects();
    switch (nextScene) {
        case 0:
            eng::Director::replaceScene(SceneMenu::scene(), eng::Transition::slideInBottom(0.75f));
            break;
        case 1:
            // Set before SceneSettings::scene() is called, so the flag is already false while that
            // scene is being built.
            CustomVar::bAni = false;
            eng::Director::replaceScene(SceneSettings::scene(), eng::Transition::none());
            break;
        default:
            break;
    }
}
