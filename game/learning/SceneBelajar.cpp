#include "learning/SceneBelajar.h"

#include <string>
#include <vector>

#include "app/GlobalVar.h"
#include "app/NuvikAnalytics.h"
#include "app/SceneFramework.h"
#include "engine/base/Log.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/ToggleButton.h"
#include "learning/CustomVar.h"
#include "learning/ScenePilihBenua.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

namespace {

constexpr eng::Color3B kTextColour{147, 61, 2};
constexpr float kMode1Scale = 1.0f;
constexpr float kMode2Scale = 0.375f;
const eng::Vec2 kMode1Place{512, 430};

void play(const std::string& sound) {
    NuvikAudio::playEffect(sound, NuvikAudio::_effectVol, false, false);
}

// An empty sprite stands in when the picture cannot be made, so init can place and add the result
// without a null check.
eng::Sprite* sprite(const char* name) {
    eng::Sprite* s = NuvikRes::createSprite(name, false);
    return s ? s : eng::Sprite::create();
}

eng::ImageButton* button(const char* name, NuvikRes::ButtonCallback cb) {
    eng::ImageButton* b = NuvikRes::createButton(name, cb, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create(), nullptr, nullptr, cb);
}

eng::ImageButton* plainButton(const char* name) {
    eng::ImageButton* b = NuvikRes::createButton(name, 0, 0);
    return b ? b : eng::ImageButton::create(eng::Sprite::create());
}

// The box of a name: the width of the plates it is written on (BoxBendera, BoxNamaNegara).
constexpr eng::Size kNameBox{570, 50};

eng::Label* nameLabel(eng::Size box) {
    eng::Label* l =
        NuvikRes::createLabelTTF("", "fonts/Dimbo.ttf", 40, box, eng::HAlign::Center, eng::VAlign::Top);
    l->setColor(kTextColour);
    return l;
}

}  // namespace

eng::Scene* SceneBelajar::scene() {
    return SceneFramework::wrap<SceneBelajar>();
}

// Cells run left to right, then down: n = 7 gives i = 6, column 1 and row 1, so (332, 430). The 20
// cells hold the largest region of 18; n must be at least 1, and from 21 on the rows would start
// again at the top.
eng::Vec2 SceneBelajar::gridCell(int n) {
    static constexpr float kColumnX[5] = {152, 332, 512, 692, 872};
    static constexpr float kRowY[4] = {540, 430, 320, 210};
    const int i = n - 1;
    return {kColumnX[i % 5], kRowY[(i / 5) % 4]};
}

// The cast relies on tags from 1 up being given to flags alone. Before the first resetMode1 the
// result is nullptr, which resetMode1 and defaultButtonCallBack use to tell that the flags do not
// exist yet.
eng::Sprite* SceneBelajar::bendera(int n) const {
    return static_cast<eng::Sprite*>(childByTag(n));
}

eng::Node* SceneBelajar::firstFocus() {
    // One flag at a time: Next (the flag itself where the region has one country); the grid: its
    // first flag.
    if (toggleMode->selectedIndex() == 1) return childByTag(1);
    return buttonNext->isVisible() ? static_cast<eng::Node*>(buttonNext) : childByTag(indexNegara);
}

bool SceneBelajar::init() {
    if (!eng::Layer::init()) return false;
    NuvikAnalytics::logScreen("SceneBelajar");
    nextScene = 0;
    indexNegara = 1;

    backdrop = sprite("BackdropTepatCepat.png");
    boxBendera = sprite("BoxBendera.png");
    boxNamaNegara = sprite("BoxNamaNegara.png");
    labelBagian = nameLabel(kNameBox);
    labelNegara = nameLabel(kNameBox);
    backdrop->setPosition(512, 384);
    boxBendera->setPosition(512, 220);
    boxNamaNegara->setPosition(512, 673);
    labelBagian->setPosition(512, 690);
    labelNegara->setPosition(512, 220);
    addChild(backdrop, 0);
    addChild(boxBendera, 0);
    addChild(boxNamaNegara, 0);
    addChild(labelBagian, 0);
    addChild(labelNegara, 0);

    buttonBack = button("ButtonBack1.png", [this](eng::Node* s) { ButtonBackCallback(s); });
    buttonNext = button("ButtonNext1.png", [this](eng::Node* s) { ButtonNextCallback(s); });
    buttonPrev = button("ButtonPrev1.png", [this](eng::Node* s) { ButtonPrevCallback(s); });
    toggleMode = eng::ToggleButton::create({plainButton("ButtonMode1.png"), plainButton("ButtonMode2.png")},
                                           [this](eng::Node* s) { defaultButtonCallBack(s); });
    buttonBack->setPosition(70, 700);
    buttonNext->setPosition(1162, 430);
    buttonPrev->setPosition(-134, 430);
    toggleMode->setPosition(890, 700);
    buttonBack->setFocusNeverFirst(true);
    menu = eng::ButtonGroup::create({buttonBack, buttonNext, buttonPrev, toggleMode});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    SceneFramework::listen(this);
    frozen = false;
    playOpening();
    return true;
}

void SceneBelajar::playOpening() {
    frozen = true;
    play(CountryCatalogue::suaraBagian(CustomVar::stateBenua, CustomVar::stateBagian));
    // The values the chooser left are cleared here; afterClosing sets them again for the way back.
    CustomVar::jumlahBagian = 1;
    CustomVar::bAni = false;
    if (CustomVar::stateBenua == 1 && CustomVar::stateBagian == 1) {
        // A region of one country has nothing to page through and no grid worth showing.
        buttonNext->setVisible(false);
        buttonPrev->setVisible(false);
        toggleMode->setVisible(false);
    }
    // This fills namaBagian and namaNegara, so it has to run before a label reads a name from
    // them.
    inisialTxt();
    setNamaBagian();
    // The sequence runs on the scene itself, so stopAllActions cancels what is left of it.
    // Pressing the toggle between the first and the second second, for example, drops the pending
    // voice of the first country.
    runAction(eng::Sequence::create({
        eng::Delay::create(1.0f),
        eng::Call::create([this](eng::Node*) { resetMode1(); }),
        eng::Delay::create(1.0f),
        eng::Call::create([this](eng::Node*) { sBendera(); }),
    }));
}

// The opening ends in resetMode1, which unfreezes once the first flag is in.
void SceneBelajar::afterOpening() {}

void SceneBelajar::unfreeze() {
    frozen = false;
}

void SceneBelajar::inisialTxt() {
    CountryCatalogue::isiNamaBelajar(CustomVar::stateBenua, CustomVar::stateBagian, namaBagian, namaNegara,
                                     GlobalVar::language);
}

void SceneBelajar::setNamaBagian() {
    const int i = CustomVar::stateBagian - 1;
    // The index is checked because it comes from shared state, and a name that was not found shows
    // as an empty label.
    const char* name = i >= 0 && i < CountryCatalogue::kMaxBagian ? namaBagian[i] : nullptr;
    labelBagian->setText(name ? name : "");
}

void SceneBelajar::setNamaNegara() {
    const int i = indexNegara - 1;
    const char* name = i >= 0 && i < CountryCatalogue::kMaxNegara ? namaNegara[i] : nullptr;
    labelNegara->setText(name ? name : "");
}

void SceneBelajar::sBendera() {
    play(CountryCatalogue::suaraNegara(CustomVar::stateBenua, CustomVar::stateBagian, indexNegara));
}

void SceneBelajar::sTouch() {
    play("sfx/touch");
}

void SceneBelajar::resetMode1() {
    // Flags that already exist mean a return from the grid, where resetMode2 faded the box and the
    // name out. On the opening both are still visible. The test has to come before the loop below,
    // which creates the flags.
    if (bendera(1)) {
        boxBendera->runAction(eng::FadeIn::create(0.3f));
        labelNegara->runAction(eng::FadeIn::create(0.3f));
    }
    // The moves are relative, so this method and resetMode2 must take turns; two calls of the same
    // one would carry the arrows 200 too far.
    buttonPrev->runAction(eng::Ease::backOut(eng::MoveBy::create(0.4f, {200, 0})));
    buttonNext->runAction(eng::Ease::backOut(eng::MoveBy::create(0.4f, {-200, 0})));

    for (int n = 1; n <= CustomVar::jumlahNegara; ++n) {
        eng::Sprite* flag = bendera(n);
        if (!flag) {
            const std::string path =
                NuvikRes::respath +
                CountryCatalogue::pathBendera(CustomVar::stateBenua, CustomVar::stateBagian, n);
            flag = eng::Sprite::create(path);
            if (!flag) {
                // Every flag of the catalogue ships with the game; should one be missing, an
                // empty node keeps the views' count of flags true instead of leaving a hole.
                eng::Log::print("HILANG %s", path.c_str());
                flag = eng::Sprite::create();
            }
            flag->setFocusTarget(true);  // tapped to hear it, in both views
            addChild(flag, 0, n);
        }
        // All flags are stacked transparent on one spot, whatever the grid left behind, and paging
        // then changes just their opacity.
        flag->setScale(kMode1Scale);
        flag->setOpacity(0);
        flag->setPosition(kMode1Place);
    }
    indexNegara = 1;
    setNamaNegara();
    if (eng::Sprite* first = bendera(1)) {
        first->runAction(eng::Sequence::create(
            {eng::FadeIn::create(0.4f), eng::Call::create([this](eng::Node*) { unfreeze(); })}));
    } else {
        // With no flag to fade in there is no animation to end the freeze, so it is lifted at
        // once.
        unfreeze();
    }
}

void SceneBelajar::resetMode2() {
    buttonPrev->runAction(eng::Ease::backIn(eng::MoveBy::create(0.4f, {-200, 0})));
    buttonNext->runAction(eng::Ease::backIn(eng::MoveBy::create(0.4f, {200, 0})));
    boxBendera->runAction(eng::FadeOut::create(0.3f));
    labelNegara->runAction(eng::FadeOut::create(0.3f));

    const int last = CustomVar::jumlahNegara;
    for (int n = 1; n <= last; ++n) {
        eng::Sprite* flag = bendera(n);
        if (!flag) continue;
        flag->setOpacity(0);
        flag->setScale(kMode2Scale);
        flag->setPosition(gridCell(n));
        // The flags appear one after another: number 1 starts after about 0.17 seconds, number 18
        // after 1.3.
        std::vector<eng::Action*> steps = {eng::Delay::create(static_cast<float>(n) / 15.0f + 0.1f),
                                           eng::FadeIn::create(0.3f)};
        // The last flag starts latest and so finishes last, at 1.6 seconds in a region of 18,
        // which makes it the one to end the freeze.
        if (n == last) steps.push_back(eng::Call::create([this](eng::Node*) { unfreeze(); }));
        flag->runAction(eng::Sequence::create(steps));
    }
}

void SceneBelajar::defaultButtonCallBack(eng::Node*) {
    // Pressed during the opening, before view 1 made the flags, there is no view to switch: the
    // press is ignored and the toggle goes back to the view that is coming.
    if (!bendera(1)) {
        toggleMode->setSelectedIndex(0);
        return;
    }
    // This stops the scene's own actions, not those of the flags, which are stopped separately
    // below.
    stopAllActions();
    NuvikAudio::stopAllEffects();
    sTouch();
    frozen = true;
    if (toggleMode->selectedIndex() == 1) {
        // Paging stops the flag it leaves, so in this view the current flag is the one that can
        // still be moving. In the grid several can be, which is why the other branch stops them
        // all.
        if (eng::Sprite* flag = bendera(indexNegara)) flag->stopAllActions();
        resetMode2();
    } else {
        for (int n = 1; n <= CustomVar::jumlahNegara; ++n)
            if (eng::Sprite* flag = bendera(n)) flag->stopAllActions();
        resetMode1();
    }
}

void SceneBelajar::showCountry(int index) {
    // The arrows leave the screen as the view switches to the grid, and stay live on their way:
    // paging then would make the current flag of the grid transparent and stop its fade-in, and
    // speak a country the grid does not point at. Once the toggle says grid, they do nothing.
    if (toggleMode->selectedIndex() != 0) return;
    frozen = true;
    NuvikAudio::stopAllEffects();
    sTouch();
    if (eng::Sprite* current = bendera(indexNegara)) {
        current->setOpacity(0);
        current->stopAllActions();
        // A wobble cut short leaves the flag at the size it had reached (up to 1.3): back to its
        // own size for the next visit.
        current->setScale(1.0f);
    }
    indexNegara = index;
    setNamaNegara();
    if (eng::Sprite* next = bendera(indexNegara)) {
        next->runAction(eng::Sequence::create({eng::FadeIn::create(0.3f), eng::Delay::create(1.0f),
                                               eng::Call::create([this](eng::Node*) { unfreeze(); })}));
    }
    sBendera();
}

void SceneBelajar::ButtonNextCallback(eng::Node*) {
    // Paging goes round: in a region of 11, next from 11 leads to 1 and previous from 1 leads to
    // 11.
    showCountry(indexNegara >= CustomVar::jumlahNegara ? 1 : indexNegara + 1);
}

void SceneBelajar::ButtonPrevCallback(eng::Node*) {
    showCountry(indexNegara <= 1 ? CustomVar::jumlahNegara : indexNegara - 1);
}

// The flag, the plate and the name each run for 1.5 seconds in all, so they end together. The
// wobble has to finish at kMode2Scale, or the flag would keep a wrong size in the grid.
void SceneBelajar::wobbleGrid(eng::Sprite* flag, int n) {
    frozen = true;
    sTouch();
    flag->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.15f, 0.35f),
        eng::ScaleTo::create(0.15f, 0.25f),
        eng::ScaleTo::create(0.15f, 0.33f),
        eng::ScaleTo::create(0.15f, 0.27f),
        eng::ScaleTo::create(0.15f, 0.32f),
        eng::ScaleTo::create(0.1f, kMode2Scale),
        eng::Delay::create(0.65f),
    }));

    // Each tap makes its own plate and name, which remove themselves when they have faded. They
    // get no tag, so bendera cannot mistake them for a flag.
    eng::Sprite* box = sprite("BoxBendera.png");
    box->setPosition(512, 384);
    box->setScale(0.5f);
    box->setOpacity(190);
    addChild(box);
    box->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(1.0f, 1.3f), eng::FadeOut::create(0.5f), eng::RemoveSelf::create()}));

    const char* name = n >= 1 && n <= CountryCatalogue::kMaxNegara ? namaNegara[n - 1] : nullptr;
    // Boxed like the name under the flag, centred on its plate, so a long name shrinks to the
    // plate it pops up on instead of running past it.
    eng::Label* popup = NuvikRes::createLabelTTF(name ? name : "", "fonts/Dimbo.ttf", 40, kNameBox,
                                                 eng::HAlign::Center, eng::VAlign::Center);
    popup->setColor(kTextColour);
    popup->setScale(0.5f);
    popup->setPosition(512, 384);
    addChild(popup);
    // The unfreeze stands before RemoveSelf so that it runs while the label is still part of the
    // scene.
    popup->runAction(eng::Sequence::create({eng::ScaleTo::create(1.0f, 1.3f), eng::FadeOut::create(0.5f),
                                            eng::Call::create([this](eng::Node*) { unfreeze(); }),
                                            eng::RemoveSelf::create()}));

    // The tapped number is used directly, because indexNegara still points at the country of the
    // single view and sBendera would speak that one.
    play(CountryCatalogue::suaraNegara(CustomVar::stateBenua, CustomVar::stateBagian, n));
}

bool SceneBelajar::touchBegan(eng::Touch& touch) {
    if (frozen) return false;
    NuvikAudio::stopAllEffects();
    if (toggleMode->selectedIndex() == 0) {
        // Just the current flag is tested, since the transparent ones lie on the same spot and
        // would be hit as well.
        eng::Sprite* flag = bendera(indexNegara);
        if (flag && flag->worldBoundingBox().contains(touch.location)) {
            frozen = true;
            sTouch();
            // The swings end at 1.0, the scale of this view, and with the closing pause taps stay
            // ignored for 1.7 seconds.
            flag->runAction(eng::Sequence::create({
                eng::ScaleTo::create(0.3f, 1.3f),
                eng::ScaleTo::create(0.2f, 0.8f),
                eng::ScaleTo::create(0.2f, 1.2f),
                eng::ScaleTo::create(0.2f, 0.9f),
                eng::Ease::backOut(eng::ScaleTo::create(0.3f, 1.0f)),
                eng::Delay::create(0.5f),
                eng::Call::create([this](eng::Node*) { unfreeze(); }),
            }));
            sBendera();
        }
        return true;
    }
    // Every flag under the finger answers: the loop does not stop at the first.
    for (int n = 1; n <= CustomVar::jumlahNegara; ++n) {
        eng::Sprite* flag = bendera(n);
        if (flag && flag->worldBoundingBox().contains(touch.location)) wobbleGrid(flag, n);
    }
    return true;
}

void SceneBelajar::touchMoved(eng::Touch&) {}
void SceneBelajar::touchEnded(eng::Touch&) {}

// The back key takes the same way as the button and does not look at frozen, so it also works
// during an animation.
void SceneBelajar::keyReleased(int keyCode) {
    if (SceneFramework::isBackKey(keyCode)) ButtonBackCallback(buttonBack);
}

void SceneBelajar::ButtonBackCallback(eng::Node*) {
    playClosing();
    // The touch sound comes after playClosing, whose afterClosing stops all effects and would cut
    // it off.
    sTouch();
}

void SceneBelajar::playClosing() {
    frozen = true;
    afterClosing();
}

void SceneBelajar::afterClosing() {
    stopAllActions();
    NuvikAudio::stopAllEffects();
    NuvikAudio::stopBackgroundMusic();
    NuvikAudio::playMainTheme();
    CustomVar::bAni = true;
    // The chooser gets the region count of the continent just visited, 5 for Asia for example.
    // This and bAni are set before its scene is created, so they are ready whenever it reads them.
    CustomVar::jumlahBagian = CountryCatalogue::jumlahBagian(CustomVar::stateBenua);
    eng::Director::replaceScene(ScenePilihBenua::scene(), eng::Transition::slideInBottom(0.5f));
}
