/*
 * Runs a memory game of five boards that share one countdown and one score. Timed actions lead
 * from init through playOpening to bReadyEnd; after that a tap on the prompt calls start, which
 * deals a board with resetPlay and starts the countdown. A turn goes from touchBegan through
 * turnCard to cekKartu, and bKartuFinish gives input back. bolehKlik, openCount and kartuState
 * decide which taps count, and posisi holds the picture on each card. A cleared last board, the
 * end of the time and the back button all lead to afterClosing.
 */
#include "games/SceneGameTebakGambar.h"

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
#include "games/GameRandom.h"
#include "learning/CustomVar.h"
#include "services/NuvikAudio.h"

namespace {

constexpr const char* kTimerKey = "updateTimer";

// Of every continent, country 1 of region 1 and country 2 of region 2.
constexpr const char* kGambar[10] = {
    "Bendera/1/1/1.png", "Bendera/2/1/1.png", "Bendera/3/1/1.png", "Bendera/4/1/1.png", "Bendera/5/1/1.png",
    "Bendera/1/2/2.png", "Bendera/2/2/2.png", "Bendera/3/2/2.png", "Bendera/4/2/2.png", "Bendera/5/2/2.png",
};

// Card i lies in column i % columns and row i / columns, so cards must equal columns times the
// rows filled in y.
struct Board {
    int cards;
    float scale;
    int columns;
    float x[5];
    float y[4];  // top row first
};

// Indexed by level - 1. Each count has to be even, as cards come in pairs, and at most 20, as ten
// pictures make ten pairs.
constexpr Board kBoards[5] = {
    {4, 0.6f, 2, {347, 677}, {514, 294}},
    {6, 0.5f, 3, {242, 512, 782}, {520, 298}},
    {8, 0.45f, 4, {152, 392, 632, 872}, {508, 294}},
    {12, 0.375f, 4, {212, 412, 612, 812}, {550, 405, 260}},
    {20, 0.325f, 5, {152, 332, 512, 692, 872}, {585, 465, 345, 225}},
};

// Null outside levels 1 to 5. cekKartu sets level to 0 after the last board, and the null then
// keeps resetPlay and cardCentre from reading outside the table.
const Board* boardOf(int level) {
    return level >= 1 && level <= 5 ? &kBoards[level - 1] : nullptr;
}

}  // namespace

eng::Scene* SceneGameTebakGambar::scene() {
    return SceneFramework::wrap<SceneGameTebakGambar>();
}

eng::Node* SceneGameTebakGambar::firstFocus() {
    // The face that starts the game, then the board's first card still in play (top row, left).
    if (startPrompt && startPrompt->isVisible() && childByTag(kCardTag) == nullptr) return startPrompt;
    eng::Node* best = nullptr;
    // The greatest y wins and the smaller x settles a tie, so a fresh 4-card board gives the card
    // at (347, 514). The result is null when no card can take the focus.
    for (int i = 0; i < cardCount; ++i) {
        eng::Node* c = card(i);
        if (!c || !c->isFocusTarget()) continue;
        const eng::Vec2 p = c->position(), q = best ? best->position() : eng::Vec2{};
        if (!best || p.y > q.y || (p.y == q.y && p.x < q.x)) best = c;
    }
    return best;
}

bool SceneGameTebakGambar::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneGameTebakGambar");
    frozen = false;
    bolehKlik = false;
    readyToStart = false;
    nextScene = 0;
    level = 1;
    cardCount = 0;
    imageCount = 10;
    openCount = 0;
    score = 0;
    timeLeft = 120;
    cardScale = 1;
    flagScale = 1;
    for (int k = 0; k < 10; ++k) {
        gambar[k] = kGambar[k];
        gambarIndex[k] = -1;
    }
    for (int i = 0; i < kMaxCards; ++i) {
        kartuState[i] = 0;
        posisi[i] = -1;
    }

    backdrop = GameNodes::sprite("BackdropTepatCepat.png");
    backdrop->setPosition(512, 384);
    panelTimer = GameNodes::sprite("PanelTimer.png");
    panelTimer->setPosition(700, 718);
    panelTimer->setScaleY(0);
    panelScore = GameNodes::sprite("PanelScore.png");
    panelScore->setPosition(900, 718);
    panelScore->setScaleY(0);
    startPrompt = GameNodes::sprite("Ekspresi1.png");
    startPrompt->setPosition(512, 384);
    addChild(backdrop);
    addChild(panelTimer);
    addChild(panelScore);
    startPrompt->setFocusTarget(true);
    addChild(startPrompt, 9);

    labelTimer = GameNodes::label("00:00", 30, 110, 80, true);
    labelTimer->setPosition(110, 32);
    panelTimer->addChild(labelTimer);
    labelScore = GameNodes::label("000", 30, 110, 80, true);
    labelScore->setPosition(110, 32);
    panelScore->addChild(labelScore);

    buttonBack = GameNodes::button("ButtonBack1.png", [this](eng::Node* s) { ButtonBackCallback(s); });
    buttonBack->setPosition(70, 700);
    buttonBack->setScale(0);
    buttonBack->setFocusNeverFirst(true);
    menu = eng::ButtonGroup::create({buttonBack});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    playOpening();
    return true;
}

void SceneGameTebakGambar::playOpening() {
    frozen = true;
    GameNodes::play("sfx/title_bermain_tebak_gambar");
    auto call = [this](void (SceneGameTebakGambar::*fn)()) {
        return eng::Call::create([this, fn](eng::Node*) { (this->*fn)(); });
    };
    // Animated, the prompt takes taps after about 1.5 seconds: 1.0 of delay here, then 0.25 of
    // scaling and 0.25 of waiting in bReady. Without animation it is 0.25 + 0.25 + 0.5, about one
    // second.
    if (CustomVar::bAni) {
        panelScore->runAction(eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1.0f)));
        panelTimer->runAction(eng::Sequence::create(
            {eng::Delay::create(0.5f), eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1.0f))}));
        buttonBack->runAction(eng::Sequence::create(
            {eng::Delay::create(0.75f), eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f))}));
        runAction(eng::Sequence::create({eng::Delay::create(1.0f), call(&SceneGameTebakGambar::sQuest),
                                         call(&SceneGameTebakGambar::bReady),
                                         call(&SceneGameTebakGambar::afterOpening)}));
    } else {
        panelScore->setScale(1);
        panelTimer->setScale(1);
        buttonBack->setScale(1);
        runAction(eng::Sequence::create({eng::Delay::create(0.25f), call(&SceneGameTebakGambar::sQuest),
                                         eng::Delay::create(0.25f), call(&SceneGameTebakGambar::bReady),
                                         call(&SceneGameTebakGambar::afterOpening)}));
    }
}

void SceneGameTebakGambar::afterOpening() {
    frozen = false;
}

void SceneGameTebakGambar::unfreeze() {
    frozen = false;
}

void SceneGameTebakGambar::bReady() {
    startPrompt->runAction(eng::Sequence::create({eng::Ease::backOut(eng::ScaleTo::create(0.25f, 1.0f)),
                                                  eng::Delay::create(0.25f),
                                                  eng::Call::create([this](eng::Node*) { bReadyEnd(); })}));
}

void SceneGameTebakGambar::bReadyEnd() {
    readyToStart = true;
}

bool SceneGameTebakGambar::touchBegan(eng::Touch& touch) {
    const eng::Vec2 p = touch.location;
    // The first tap leaves bolehKlik on, so the second card may be tapped while the first is still
    // turning. The second tap turns it off until bKartuFinish.
    if (bolehKlik && openCount <= 1) {
        for (int i = 0; i < cardCount; ++i) {
            eng::Node* c = card(i);
            // Open and matched cards are passed over, so a tap on them does nothing.
            if (!c || kartuState[i] != 0 || !c->worldBoundingBox().contains(p)) continue;
            if (openCount == 0) {
                kartuState[i] = 1;
                firstCard = i;
                openCount = 1;
                turnCard(c, false);
            } else if (i != firstCard) {
                kartuState[i] = 1;
                secondCard = i;
                bolehKlik = false;
                openCount = 2;
                turnCard(c, true);
            }
            break;
        }
    } else if (readyToStart && startPrompt->worldBoundingBox().contains(p)) {
        // Cleared at once, so a second tap cannot run the start sequence twice. It also guards the
        // pointer: startPrompt becomes null only after this flag is false, and the condition above
        // tests the flag first.
        readyToStart = false;
        NuvikAudio::stopAllEffects();
        GameNodes::play("sfx/touch");
        startPrompt->runAction(eng::Sequence::create({
            eng::ScaleTo::create(0.1f, 0.75f),
            eng::Delay::create(0.1f),
            eng::Spawn::create({eng::ScaleTo::create(0.25f, 1.0f), eng::FadeOut::create(0.25f)}),
            eng::Delay::create(0.1f),
            // The prompt removes itself: forget it first, so nothing reaches for it afterwards.
            eng::Call::create([this](eng::Node*) { startPrompt = nullptr; start(); }),
            eng::RemoveSelf::create(),
        }));
    }
    return true;
}

// Squeezes the card to width 0, changes its look there, and widens it again. With thenJudge the
// pair is judged 0.7 seconds after the second tap (0.2 + 0.2 + 0.3), when the first card has ended
// its own 0.4-second turn.
void SceneGameTebakGambar::turnCard(eng::Node* c, bool thenJudge) {
    std::vector<eng::Action*> steps = {
        eng::Call::create([this](eng::Node*) { sKartuOpen(); }),
        eng::ScaleTo::create(0.2f, 0, cardScale),
        eng::Call::create([this](eng::Node* n) { pasangGambarWithParam(n); }),
        eng::ScaleTo::create(0.2f, cardScale, cardScale),
    };
    if (thenJudge) {
        steps.push_back(eng::Delay::create(0.3f));
        steps.push_back(eng::Call::create([this](eng::Node*) { cekKartu(); }));
    }
    c->runAction(eng::Sequence::create(steps));
}

void SceneGameTebakGambar::touchMoved(eng::Touch&) {}
void SceneGameTebakGambar::touchEnded(eng::Touch&) {}

void SceneGameTebakGambar::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonBackCallback(buttonBack);
}

// Runs once per game. Later boards are dealt by resetPlay alone, so the timer is not scheduled
// again and the time left carries over from board to board.
void SceneGameTebakGambar::start() {
    resetPlay();
    schedule([this](float dt) { updateTimer(dt); }, 1.0f, kTimerKey);
}

// Cards are looked up by tag and not kept as pointers, so a card that has been removed gives null,
// which callers test for.
eng::Node* SceneGameTebakGambar::card(int i) const {
    return i >= 0 && i < kMaxCards ? childByTag(kCardTag + i) : nullptr;
}

// For example, card 6 on level 4 (four columns) is in column 6 % 4 = 2 and row 6 / 4 = 1, which
// gives (612, 405).
eng::Vec2 SceneGameTebakGambar::cardCentre(int i) const {
    const Board* b = boardOf(level);
    if (!b || i < 0 || i >= b->cards) return {};
    return {b->x[i % b->columns], b->y[i / b->columns]};
}

void SceneGameTebakGambar::resetPlay() {
    const Board* b = boardOf(level);
    if (!b) return;
    cardCount = b->cards;
    cardScale = b->scale;
    flagScale = 1.0f;
    // The order matters: randomPosisi deals out the picture numbers that randomGambar has just
    // drawn, and it needs the cardCount set above to know how many places there are.
    randomGambar();
    randomPosisi();
    // Goes through every possible card tag, since cardCount already holds the new board's number
    // and not that of the cards still on screen.
    for (int tag = kCardTag; tag < kCardTag + kMaxCards; ++tag)
        if (eng::Node* old = childByTag(tag)) removeChild(old);
    for (int i = 0; i < cardCount; ++i) {
        eng::Sprite* c = GameNodes::sprite("KartuTertutup.png");
        c->setTag(kCardTag + i);
        c->setPosition(cardCentre(i));
        c->setScale(cardScale);
        c->setFocusTarget(true);
        addChild(c);
        kartuState[i] = 0;
    }
    openCount = 0;
    // A key player starts every board on its first card (the last board's cards have gone).
    if (eng::FocusManager* focus = SceneFramework::focusOf(this)) focus->focusWhenReady(firstFocus());
    bukaSemua();
}

// True when another slot holds the same picture as slot k. Slots still at -1 never match, because
// slot k has just been given a number from 0 to 9.
bool SceneGameTebakGambar::isBeda(int k) {
    for (int j = 0; j < 10; ++j)
        if (j != k && gambarIndex[j] == gambarIndex[k]) return true;
    return false;
}

void SceneGameTebakGambar::randomGambar() {
    // Needed before each deal: with the last board's ten different numbers still in place, slot k
    // could only take its own old number again, and the order would never change.
    for (int& g : gambarIndex) g = -1;
    for (int k = 0; k < 10; ++k) {
        do {
            gambarIndex[k] = GameRandom::next() % 10;
        } while (isBeda(k));
    }
}

// Puts each chosen picture on two random free places, drawing again when a place is taken. With
// four cards and gambarIndex starting 7, 2, posisi may become 2, 7, 7, 2.
void SceneGameTebakGambar::randomPosisi() {
    for (int& p : posisi) p = -1;
    if (cardCount < 2 || cardCount > kMaxCards) return;
    for (int k = 0; k < cardCount / 2; ++k) {
        for (int twice = 0; twice < 2; ++twice) {
            int at;
            do {
                at = GameRandom::next() % cardCount;
            } while (posisi[at] != -1);
            posisi[at] = gambarIndex[k];
        }
    }
}

// Each card calls pasangGambarWithParam twice: the first call puts the face on, the second takes
// it off. Card i waits i / cardCount seconds, so four cards start at 0, 0.25, 0.5 and 0.75.
void SceneGameTebakGambar::bukaSemua() {
    bolehKlik = false;
    for (int i = 0; i < cardCount; ++i) {
        eng::Node* c = card(i);
        if (!c) continue;
        // One after the other within the first second, two seconds face up, then down again.
        c->runAction(eng::Sequence::create({
            eng::Delay::create(float(i) / float(cardCount)),
            eng::ScaleTo::create(0.2f, 0, cardScale),
            eng::Call::create([this](eng::Node*) { sKartuOpen(); }),
            eng::Call::create([this](eng::Node* n) { pasangGambarWithParam(n); }),
            eng::ScaleTo::create(0.2f, cardScale, cardScale),
            eng::Delay::create(2.0f),
            eng::ScaleTo::create(0.2f, 0, cardScale),
            eng::Call::create([this](eng::Node*) { sKartuOpen(); }),
            eng::Call::create([this](eng::Node* n) { pasangGambarWithParam(n); }),
            eng::ScaleTo::create(0.2f, cardScale, cardScale),
        }));
        SceneFramework::after(this, 3.0f, [this] { bKartuFinish(); });
    }
}

// Toggles the card's look: children mean it is face up, and they are removed; without any it gets
// the open face and its flag. It must therefore be called exactly once per turn.
void SceneGameTebakGambar::pasangGambarWithParam(eng::Node* c) {
    if (!c) return;
    if (c->childCount() > 0) {
        c->removeAllChildren();
        return;
    }
    const int i = c->tag() - kCardTag;
    const int picture = i >= 0 && i < kMaxCards ? posisi[i] : -1;
    const eng::Vec2 centre{c->contentSize().width / 2, c->contentSize().height / 2};
    eng::Sprite* face = GameNodes::sprite("KartuTerbuka.png");
    face->setPosition(centre);
    c->addChild(face, 0, 0);
    if (picture < 0 || picture >= 10) return;
    eng::Sprite* flag = GameNodes::sprite(gambar[picture]);
    flag->setPosition(centre);
    flag->setScale(flagScale);
    c->addChild(flag, 0, 1);
}

// Input is still off here. A found pair gives it back after 0.6 seconds, a miss when the second
// card has turned down, and a cleared board only through the next deal.
void SceneGameTebakGambar::cekKartu() {
    openCount = 0;
    eng::Node* first = card(firstCard);
    eng::Node* second = card(secondCard);
    if (!first || !second) return;
    if (posisi[firstCard] == posisi[secondCard]) {
        sBintang();
        first->runAction(eng::JumpBy::create(1.0f, {0, 0}, 40, 1));
        second->runAction(eng::JumpBy::create(1.0f, {0, 0}, 40, 1));
        kartuState[firstCard] = 2;
        kartuState[secondCard] = 2;
        // A found pair takes no more taps; keys pass over it as well.
        first->setFocusTarget(false);
        second->setFocusTarget(false);
        // The states must be 2 before this test. What follows a win waits 1.1 seconds, so the
        // one-second hop can end before resetPlay removes the cards.
        if (cekMenang()) {
            ++level;
            if (level > 5) {
                level = 0;
                SceneFramework::after(this, 1.1f, [this] { showResult(); });
            } else {
                SceneFramework::after(this, 1.1f, [this] { resetPlay(); });
            }
        } else {
            runAction(eng::Sequence::create({eng::Delay::create(0.5f), eng::Delay::create(0.1f),
                                             eng::Call::create([this](eng::Node*) { bKartuFinish(); })}));
        }
        return;
    }
    sKartuWrong();
    kartuState[firstCard] = 0;
    kartuState[secondCard] = 0;
    // hapusGambar1 and hapusGambar2 read firstCard and secondCard when they run, so no new tap may
    // change these before both faces are off; that is why only the second card's last step gives
    // input back.
    first->runAction(eng::Sequence::create({
        eng::Call::create([this](eng::Node*) { sKartuBack(); }),
        eng::ScaleTo::create(0.2f, 0, cardScale),
        eng::Call::create([this](eng::Node*) { hapusGambar1(); }),
        eng::ScaleTo::create(0.2f, cardScale, cardScale),
    }));
    second->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.2f, 0, cardScale),
        eng::Call::create([this](eng::Node*) { hapusGambar2(); }),
        eng::ScaleTo::create(0.2f, cardScale, cardScale),
        eng::Call::create([this](eng::Node*) { bKartuFinish(); }),
    }));
}

bool SceneGameTebakGambar::cekMenang() {
    for (int i = 0; i < cardCount; ++i)
        if (kartuState[i] != 2) return false;
    // Without this test a scene with no cards dealt would count as won.
    return cardCount > 0;
}

void SceneGameTebakGambar::hapusGambar1() {
    if (eng::Node* c = card(firstCard)) c->removeAllChildren();
}

void SceneGameTebakGambar::hapusGambar2() {
    if (eng::Node* c = card(secondCard)) c->removeAllChildren();
}

void SceneGameTebakGambar::bKartuFinish() {
    frozen = false;
    bolehKlik = true;
}

void SceneGameTebakGambar::sBintang() {
    GameNodes::play("sfx/star");
    score += 10;
    showScore();
}

// A miss costs 2 points and the score stops at 0: 10 becomes 8, but 0 stays 0.
void SceneGameTebakGambar::sKartuWrong() {
    GameNodes::play("sfx/wrong");
    score -= 2;
    if (score < 0) score = 0;
    showScore();
}

void SceneGameTebakGambar::showScore() {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", score);
    labelScore->setText(text);
}

// The branches pad the seconds by hand: 119 gives 01:59, 65 gives 01:05, 45 gives 00:45 and 9
// gives 00:09.
void SceneGameTebakGambar::updateTimer(float) {
    --timeLeft;
    char text[16];
    if (timeLeft >= 70)
        std::snprintf(text, sizeof text, "01:%d", timeLeft - 60);
    else if (timeLeft >= 60)
        std::snprintf(text, sizeof text, "01:0%d", timeLeft - 60);
    else if (timeLeft >= 10)
        std::snprintf(text, sizeof text, "00:%d", timeLeft);
    else
        std::snprintf(text, sizeof text, "00:0%d", timeLeft < 0 ? 0 : timeLeft);
    labelTimer->setText(text);
    // The last ten seconds tick.
    if (timeLeft <= 9) GameNodes::play("sfx/timetick");
    if (timeLeft <= 0) {
        GameNodes::play("sfx/timering");
        // Without this each later tick would ring and queue another afterClosing.
        unschedule(kTimerKey);
        nextScene = 1;
        // The cards stay live for this last second: a pair judged now still counts.
        SceneFramework::after(this, 1.0f, [this] { afterClosing(); });
    }
}

void SceneGameTebakGambar::showResult() {
    NuvikAudio::stopAllEffects();
    stopAllActions();
    nextScene = 1;
    playClosing();
}

// Works in every state; the result of a game left this way is dropped.
void SceneGameTebakGambar::ButtonBackCallback(eng::Node*) {
    nextScene = 0;
    // Has to come before playClosing, which then skips the closing moves and calls afterClosing
    // directly.
    CustomVar::bAni = false;
    playClosing();
    GameNodes::play("sfx/touch");
}

void SceneGameTebakGambar::playClosing() {
    frozen = true;
    // A card's sequence may still hold a cekKartu or bKartuFinish call, which would change the
    // score or give input back during the closing.
    for (int i = 0; i < cardCount; ++i)
        if (eng::Node* c = card(i)) c->stopAllActions();
    if (!CustomVar::bAni) {
        afterClosing();
        return;
    }
    panelScore->runAction(eng::Sequence::create(
        {eng::Delay::create(0.5f), eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1, 0))}));
    panelTimer->runAction(eng::Ease::bounceOut(eng::ScaleTo::create(0.25f, 1, 0)));
    buttonBack->runAction(eng::Ease::backOut(eng::ScaleTo::create(0.25f, 0)));
    SceneFramework::after(this, 0.6f, [this] { afterClosing(); });
}

// nextScene is read only here, so the last writer decides: the end of the time sets 1, but the
// back button pressed in the second that follows sets 0.
void SceneGameTebakGambar::afterClosing() {
    GameNodes::leaveGame(this, nextScene, 1, score, "HighTebakGambar");
}

void SceneGameTebakGambar::sQuest() {
    GameNodes::play("sfx/quest_bermain_tebak_gambar");
}
void SceneGameTebakGambar::sKartuOpen() {
    GameNodes::play("sfx/kartu01");
}
void SceneGameTebakGambar::sKartuBack() {
    GameNodes::play("sfx/kartu02");
}
