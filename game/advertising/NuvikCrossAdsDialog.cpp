/*
 * Builds the exit dialog node by node in the caller's layer and takes it down again. The setters
 * only store values in statics that showExitAds reads while building, so they must be called
 * before the dialog is shown. Overloads taking resource names create the nodes and pass them to
 * the node versions; the local-callback variants supply the close button's callback themselves.
 * hideExitAds finds the dialog and its close button by the names showExitAds gave them, triggers
 * that button, animates everything out and then runs the stored closed callback.
 */
#include "advertising/NuvikCrossAdsDialog.h"

#include "advertising/NuvikCrossAds.h"
#include "advertising/NuvikCrossAdsTargets.h"
#include "app/GlobalVar.h"
#include "engine/base/Log.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/core/View.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"

float NuvikCrossAdsDialog::_exitAdsPanelScale = NuvikCrossAdsDialog::kFitPanel;
// Multiplies the scale that fits the picture into the panel, so a value above 1 can take it past
// the panel's border.
float NuvikCrossAdsDialog::_exitAdsImageScale = 1.0f;
// Moves the promoted picture along with the panel, because the picture's place is derived from the
// panel's; title and buttons stay where they are.
eng::Vec2 NuvikCrossAdsDialog::_exitAdsPanelOffset;
eng::Vec2 NuvikCrossAdsDialog::_exitAdsImageOffset;
eng::Vec2 NuvikCrossAdsDialog::_exitAdsInstallBtnOffset;
eng::Vec2 NuvikCrossAdsDialog::_exitAdsExitBtnOffset;
eng::Vec2 NuvikCrossAdsDialog::_exitAdsCloseBtnOffset;
// Stored by showExitAdsWithLocalCallback and run by hideExitAds once the take-down time is over.
NuvikCrossAdsDialog::Callback NuvikCrossAdsDialog::_exitAdsClosedCallback;
// Stays true during the take-down as well, until the delayed call in hideExitAds clears it.
bool NuvikCrossAdsDialog::isExitAdsShown = false;

namespace {

constexpr const char* kDialogName = "NUVIK_EXIT_ADS";
// The name a dialog gets while it is being taken down, so that a search for kDialogName no longer
// finds it.
constexpr const char* kUsedName = "LAYER_USED";
constexpr const char* kMenuName = "MENU";
constexpr const char* kCloseName = "CLOSE";
constexpr int kBackdropTag = 5;
// Shared by the exit animations, the removal and the closed callback, which have to end together.
constexpr float kTakeDown = 0.35f;

void playTouch() {
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
}

// The node must be at scale 0 beforehand to appear out of nothing; the back-out easing overshoots
// `scale` briefly before settling on it.
eng::Action* growAfter(float delay, float duration, float scale) {
    return eng::Sequence::create(
        {eng::Delay::create(delay), eng::Ease::backOut(eng::ScaleTo::create(duration, scale))});
}

// The touch sound comes after the two stop calls, which would otherwise cut it off. The farewell
// scene is supplied from outside and may be unset; then a log line is written and the running
// scene stays.
void leaveGame(eng::Node* layer) {
    GlobalVar::layerCleanup(layer);
    NuvikAudio::stopAllEffects();
    NuvikAudio::stopBackgroundMusic();
    playTouch();
    if (!NuvikCrossAdsTargets::farewell) {
        eng::Log::line("NuvikCrossAdsDialog: no farewell scene in this build");
        return;
    }
    eng::Director::replaceScene(NuvikCrossAdsTargets::farewell(), eng::Transition::fade(0.2f));
}

}  // namespace

void NuvikCrossAdsDialog::setExitAdsPanelScale(float scale) {
    _exitAdsPanelScale = scale;
}
void NuvikCrossAdsDialog::setExitAdsImageScale(float scale) {
    _exitAdsImageScale = scale;
}
void NuvikCrossAdsDialog::setExitAdsPanelOffset(eng::Vec2 offset) {
    _exitAdsPanelOffset = offset;
}
void NuvikCrossAdsDialog::setExitAdsImageOffset(eng::Vec2 offset) {
    _exitAdsImageOffset = offset;
}
void NuvikCrossAdsDialog::setExitAdsInstallBtnOffset(eng::Vec2 offset) {
    _exitAdsInstallBtnOffset = offset;
}
void NuvikCrossAdsDialog::setExitAdsExitBtnOffset(eng::Vec2 offset) {
    _exitAdsExitBtnOffset = offset;
}
void NuvikCrossAdsDialog::setExitAdsCloseBtnOffset(eng::Vec2 offset) {
    _exitAdsCloseBtnOffset = offset;
}

std::string NuvikCrossAdsDialog::unitName() {
    // The catalogue has two promotions: the Indonesian one for the Indonesian game, the English
    // one for every other language.
    return GlobalVar::language == 0 ? "exit_ads_id" : "exit_ads_en";
}

// "internal/ExitDialog/ButtonExit.png" becomes "internal/ExitDialog/EN_ButtonExit.png" for
// language 1. A path without a slash works too: rfind gives npos, npos + 1 wraps to 0, and "EN_"
// lands in front of the whole name.
std::string NuvikCrossAdsDialog::buttonPicture(const std::string& path) {
    if (GlobalVar::language != 1) return path;
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "EN_" + path.substr(slash + 1);
}

// The answer holds for the current language only, since the unit is looked up anew at each call.
bool NuvikCrossAdsDialog::isExitAdsLoaded() {
    return NuvikCrossAds::isLoaded(unitName());
}

bool NuvikCrossAdsDialog::isShowingExitAds() {
    return isExitAdsShown;
}

// Needs the unit's picture to be loaded, so ask isExitAdsLoaded first. A null argument is refused
// before anything changes, and isExitAdsShown keeps its value. The close callback must call
// hideExitAds itself if the button is to take the dialog down; this method only attaches it.
void NuvikCrossAdsDialog::showExitAds(eng::Node* layer, eng::Node* panel, eng::Button* closeButton,
                                      Callback closeCallback, int z) {
    if (!layer || !panel || !closeButton) {
        eng::Log::line("NuvikCrossAdsDialog: no layer, panel or close button to show the dialog with");
        return;
    }
    // Fixed once and captured by value below, so a touch opens the unit that is on display even if
    // the language changes meanwhile.
    const std::string unit = unitName();
    const eng::Size window = eng::View::visibleSize();
    const float W = window.width, H = window.height;
    const float GW = GlobalVar::winSize.width, GH = GlobalVar::winSize.height;

    isExitAdsShown = true;
    eng::Layer* dialog = eng::Layer::create();
    dialog->setName(kDialogName);
    // Cancels the layer's horizontal shift: with the layer at x = 300 the dialog sits at -300 and
    // still starts at the screen's left edge.
    dialog->setPosition(-layer->position().x, 0);
    layer->addChild(dialog, z);

    eng::ColorLayer* backdrop = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 255}, W, H);
    backdrop->setOpacity(0);
    // hideExitAds tells the backdrop from the other children by this tag, to fade it instead of
    // sliding it away.
    backdrop->setTag(kBackdropTag);
    dialog->addChild(backdrop);
    backdrop->runAction(eng::FadeTo::create(0.35f, 125));

    // The unscaled size. Code below multiplies it by the panel's scale wherever the size on screen
    // matters.
    const eng::Size ps = panel->contentSize();
    if (_exitAdsPanelScale == kFitPanel) {
        // A 1446 x 547 panel gets 0.5 across and 1 down. A side of 0 keeps scale 1 instead of
        // dividing by zero.
        panel->setScale(ps.width > 0 ? 723.0f / ps.width : 1.0f, ps.height > 0 ? 547.0f / ps.height : 1.0f);
    } else {
        panel->setScale(_exitAdsPanelScale);
    }
    // Starts 768 units above its final place; the move below brings it down by the same 768, so
    // both numbers must change together.
    const eng::Vec2 panelStart = eng::Vec2(GW * 0.5f, GH * 0.5f + 768) + _exitAdsPanelOffset;
    panel->setPosition(panelStart);
    dialog->addChild(panel);
    panel->runAction(eng::Sequence::create(
        {eng::Delay::create(0.15f), eng::Ease::sineOut(eng::MoveBy::create(0.25f, eng::Vec2(0, -768)))}));

    // The title is optional: without its picture the dialog appears without one. It drops 100
    // units while fading in, ending 50 below the top edge of the unscaled panel.
    if (eng::Sprite* title = NuvikRes::createSprite("internal/ExitDialog/TitleExitAds.png", true)) {
        title->setPosition(GW * 0.5f, GH * 0.5f + ps.height * 0.5f + 50);
        title->setOpacity(0);
        dialog->addChild(title);
        title->runAction(eng::Sequence::create(
            {eng::Delay::create(0.2f),
             eng::Spawn::create({eng::Ease::bounceOut(eng::MoveBy::create(0.5f, eng::Vec2(0, -100))),
                                 eng::FadeIn::create(0.25f)})}));
    }

    eng::ButtonGroup* menu = eng::ButtonGroup::create();
    menu->setName(kMenuName);
    menu->setPosition(0, 0);
    dialog->addChild(menu, 1);

    // Both conditions are needed for halving; either one alone leaves the factor at 1.
    const float half =
        GlobalVar::jniGetDeviceCapabilityCode() == 1 && NuvikRes::USING_DOUBLE_RESOURCES ? 0.5f : 1.0f;
    eng::Sprite* normal = NuvikCrossAds::getSprite(unit);
    // Whatever size the service's picture has, it stays inside the panel's border (40 units at
    // each side) and, standing 50 units above the panel's centre, above the exit and install
    // buttons (80 units of the panel's height at the top and at the bottom).
    const eng::Size own = normal->contentSize();
    // A fitted panel of 723 x 547 leaves a frame of 643 x 387. A 2048 x 2048 picture is then
    // scaled by 387 / 2048, about 0.19. With half = 0.5 it is measured as 1024 x 1024, fitted by
    // about 0.38 and halved again to 0.19, so it shows at the same size.
    const eng::Size frame(ps.width * panel->scaleX() - 80, ps.height * panel->scaleY() - 160);
    const float imageScale =
        _exitAdsImageScale * half * NuvikCrossAds::fitScale(eng::Size(own.width * half, own.height * half), frame);
    // The pressed state and the shadow get sprites of their own, as one node cannot hang in
    // several places of the tree.
    eng::Sprite* pressed = NuvikCrossAds::getSprite(unit);
    eng::ImageButton* picture = eng::ImageButton::create(normal, pressed, nullptr, [unit](eng::Node*) {
        playTouch();
        NuvikCrossAds::open(unit);
    });
    // 768 - 718 = 50, so the picture stands 50 units above the panel's final centre. It waits
    // there at scale 0 while the panel drops.
    picture->setPosition(panelStart - eng::Vec2(0, 718));
    picture->setScale(0);
    menu->addButton(picture);
    picture->runAction(growAfter(0.25f, 0.25f, imageScale));

    // A darkened copy behind the picture, slightly larger so that its edges show. Being the
    // picture's child, it grows with it.
    eng::Sprite* shadow = NuvikCrossAds::getSprite(unit);
    shadow->setColor(eng::Color3B{0, 0, 0});
    shadow->setScale(1.025f, 1.05f);
    shadow->setOpacity(155);
    GlobalVar::addChildFromParent(shadow, picture, -1);
    picture->setPosition(picture->position() + _exitAdsImageOffset);

    // hideExitAds looks the button up in the menu by this name; without it the close callback
    // would not run on a hide.
    closeButton->setName(kCloseName);
    closeButton->setCallback(std::move(closeCallback));
    // The panel's top right corner at its scaled size: 361.5 right and 273.5 up from the centre
    // for a fitted panel. _exitAdsPanelOffset is not included, so a shifted panel needs a matching
    // close button offset.
    closeButton->setPosition(W / 2 + ps.width * panel->scaleX() * 0.5f,
                             H / 2 + ps.height * panel->scaleY() * 0.5f);
    closeButton->setScale(0);
    menu->addButton(closeButton);
    closeButton->runAction(growAfter(0.25f, 0.25f, 1));
    closeButton->setPosition(closeButton->position() + _exitAdsCloseBtnOffset);

    eng::ImageButton* exitButton = NuvikRes::createButton(
        buttonPicture("internal/ExitDialog/ButtonExit.png"),
        [layer](eng::Node*) { leaveGame(layer); }, 0, 1);
    exitButton->setPosition(W * 0.5f - 120, 192);
    eng::ImageButton* installButton = NuvikRes::createButton(
        buttonPicture("internal/ExitDialog/ButtonInstall.png"),
        [unit](eng::Node*) {
            playTouch();
            NuvikCrossAds::open(unit);
        },
        0, 1);
    installButton->setPosition(W * 0.5f + 120, 192);
    // Both grow in step with the picture and the close button, from 0.25 s to 0.5 s.
    for (eng::ImageButton* b : {exitButton, installButton}) {
        b->setScale(0);
        b->runAction(growAfter(0.25f, 0.25f, 1));
    }
    installButton->setPosition(installButton->position() + _exitAdsInstallBtnOffset);
    exitButton->setPosition(exitButton->position() + _exitAdsExitBtnOffset);
    // The focus starts on leaving or closing, never on the promotion.
    picture->setFocusNeverFirst(true);
    installButton->setFocusNeverFirst(true);
    menu->addButton(exitButton);
    menu->addButton(installButton);
}

// The button is created without a callback because the node version sets it. If either node comes
// back null, the check there logs it and nothing is shown.
void NuvikCrossAdsDialog::showExitAds(eng::Node* layer, const std::string& panelName,
                                      const std::string& closeName, Callback closeCallback, int z) {
    showExitAds(layer, NuvikRes::createSprite(panelName, false), NuvikRes::createButton(closeName, 0, 0),
                std::move(closeCallback), z);
}

// The closed callback is stored first, replacing any earlier one. The close button gets a callback
// that plays the touch sound and hides the dialog.
void NuvikCrossAdsDialog::showExitAdsWithLocalCallback(eng::Node* layer, eng::Node* panel,
                                                       eng::Button* closeButton, Callback closedCallback,
                                                       int /*z*/) {
    _exitAdsClosedCallback = std::move(closedCallback);
    auto localClose = [layer](eng::Node*) {
        playTouch();
        hideExitAds(layer);
    };
    // The dialog always lies over everything the caller has.
    showExitAds(layer, panel, closeButton, localClose, 99);
}

void NuvikCrossAdsDialog::showExitAdsWithLocalCallback(eng::Node* layer, const std::string& panelName,
                                                       const std::string& closeName, Callback closedCallback,
                                                       int z) {
    showExitAdsWithLocalCallback(layer, NuvikRes::createSprite(panelName, false),
                                 NuvikRes::createButton(closeName, 0, 0), std::move(closedCallback), z);
}

// Does nothing for a null layer or when no dialog is up, so repeated calls are harmless. Calling
// it directly also runs the close button's callback, just as a touch would.
void NuvikCrossAdsDialog::hideExitAds(eng::Node* layer) {
    eng::Node* dialog = layer ? layer->childByName(kDialogName) : nullptr;
    if (!dialog) return;
    eng::Node* menu = dialog->childByName(kMenuName);
    auto* close = menu ? dynamic_cast<eng::Button*>(menu->childByName(kCloseName)) : nullptr;

    // Renamed first so that a close callback that hides the dialog again finds nothing.
    dialog->setName(kUsedName);
    // With the local callback this leads straight back into hideExitAds, which returns at the name
    // check; the outer call then carries on with the animations.
    if (close) close->activate();

    const std::vector<eng::Node*> children = dialog->children();
    for (eng::Node* child : children) {
        if (child->tag() == kBackdropTag) {
            child->runAction(eng::FadeOut::create(kTakeDown));
        } else {
            // The menu is one of these children, so its buttons and the picture slide out with it.
            child->runAction(eng::MoveBy::create(kTakeDown, eng::Vec2(0, 768)));
        }
    }
    dialog->runAction(eng::Sequence::create({eng::Delay::create(kTakeDown), eng::RemoveSelf::create()}));
    // Runs on the layer, not the dialog, because the dialog removes itself at the same moment and
    // could take the pending call with it.
    layer->runAction(eng::Sequence::create({eng::Delay::create(kTakeDown), eng::Call::create([](eng::Node*) {
                                                isExitAdsShown = false;
                                                // A copy: the callback may show a dialog that
                                                // stores a new one.
                                                const Callback closed = _exitAdsClosedCallback;
                                                if (closed) closed(eng::Director::runningScene());
                                            })}));
}

// Keep these values equal to the definitions at the top. A dialog already on screen is not
// removed.
void NuvikCrossAdsDialog::reset() {
    _exitAdsPanelScale = kFitPanel;
    _exitAdsImageScale = 1.0f;
    _exitAdsPanelOffset = {};
    _exitAdsImageOffset = {};
    _exitAdsInstallBtnOffset = {};
    _exitAdsExitBtnOffset = {};
    _exitAdsCloseBtnOffset = {};
    _exitAdsClosedCallback = nullptr;
    isExitAdsShown = false;
}
