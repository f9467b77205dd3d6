/*
 * Builds an animated promotion strip inside a caller's layer and finds it again later by node
 * name. add() asks whether the four units are loaded and whether a more-apps page is offered, then
 * builds nothing, the tab without icons, or the tab with four icons; position and device choose
 * scale, layout and slide direction. The tab's callback captures the layer and each icon carries
 * its unit name as user object, so the press handlers share no state. The remaining methods look
 * the panel up on each call and tolerate a null layer or a missing panel.
 */
#include "advertising/NuvikCrossAdsSide.h"

#include <any>
#include <string>

#include "advertising/NuvikCrossAds.h"
#include "advertising/NuvikCrossAdsTargets.h"
#include "app/GlobalVar.h"
#include "app/ServiceLinks.h"
#include "engine/base/Log.h"
#include "engine/core/Actions.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/GradientLayer.h"
#include "engine/core/ImageButton.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"
#include "engine/core/View.h"
#include "services/NuvikAudio.h"
#include "services/NuvikRes.h"
#include "services/PictureLanguage.h"

namespace {

constexpr const char* kPanelName = "SIDE_ADS";
// The same strings serve as load query, picture key and the argument of open(), and their order is
// the order of the icons. The icon loop and the width formula in add() both use a literal 4, which
// must match this count.
constexpr const char* kUnits[4] = {"icon_ads1", "icon_ads2", "icon_ads3", "icon_ads4"};
constexpr const char* kTabA = "internal/MoreButton/PanelMoreGamesA.png";
constexpr const char* kTabB = "internal/MoreButton/PanelMoreGamesB.png";
constexpr const char* kIconMore[3] = {"internal/MoreButton/IconMore1.png",
                                      "internal/MoreButton/IconMore2.png",
                                      "internal/MoreButton/IconMore3.png"};
constexpr const char* kMarker = "internal/AdColor.png";
constexpr const char* kIconFrame = "internal/PanelIconAds.png";
constexpr const char* kPlate = "internal/PanelGameAd.png";
// Width of the LEFT strip and, times K, height of the TOP and BOTTOM strips. add() also has
// literal 130s in its gap and slide distances, which do not follow a change made here.
constexpr float kStripWidth = 130;

void tabPressed(eng::Node* layer) {
    // Stopping effects has to come before the touch sound, or the touch sound itself would be cut
    // off.
    NuvikAudio::stopAllEffects();
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
    GlobalVar::layerCleanup(layer);
    NuvikAudio::playMainTheme();
    if (!NuvikCrossAdsTargets::moreApps) {
        eng::Log::line("NuvikCrossAdsSide: no more-apps scene in this build");
        return;
    }
    eng::Director::replaceScene(NuvikCrossAdsTargets::moreApps(), eng::Transition::fade(0.25f));
}

void iconPressed(eng::Node* sender) {
    NuvikAudio::playEffect("sfx/touch", NuvikAudio::_effectVol, false, false);
    // The pointer form of any_cast yields null instead of throwing when the object is empty or
    // holds another type; the press then only makes its sound.
    const std::string* unit = std::any_cast<std::string>(&sender->userObject());
    if (unit) NuvikCrossAds::open(*unit);
}

// The picture of the tab cycles through three frames, one a second, for as long as it exists.
eng::Action* cycleTabPicture() {
    auto show = [](const char* picture) {
        // Capturing the bare pointer is enough because the paths are string literals, which
        // outlive every action. The cast requires that the action runs on a sprite.
        return eng::Call::create(
            [picture](eng::Node* n) { NuvikRes::initSprite(static_cast<eng::Sprite*>(n), picture, true); });
    };
    // The sequence starts with a wait because the sprite is created showing picture 0: picture 1
    // comes at 1 s, picture 2 at 2 s, picture 0 again at 3 s, and the loop restarts without a
    // jump.
    return eng::RepeatForever::create(
        eng::Sequence::create({eng::Delay::create(1), show(kIconMore[1]), eng::Delay::create(1),
                               show(kIconMore[2]), eng::Delay::create(1), show(kIconMore[0])}));
}

bool halvesPictures() {
    return GlobalVar::jniGetDeviceCapabilityCode() == 1 && NuvikRes::USING_DOUBLE_RESOURCES;
}

}  // namespace

void NuvikCrossAdsSide::add(eng::Node* layer, int position, int z) {
    if (!layer) return;
    bool complete = true;
    // isLoaded() stands left of && so that each unit is asked even after one has answered false;
    // swapped, the first miss would skip the rest.
    for (const char* unit : kUnits) complete = NuvikCrossAds::isLoaded(unit) && complete;
    // The tab opens the catalogue page and the icons the promotion service: with neither
    // configured there is nothing to offer, and no panel.
    const bool tabOffered = ServiceLinks::moreApps();
    if (!tabOffered && !complete) return;

    const bool fixedWidth = eng::View::policy() == eng::View::Policy::FixedWidth;
    const bool tablet = GlobalVar::jniIsTablet();
    // Only tablets shrink: in TOP and BOTTOM under any policy, in LEFT only under the fixed-width
    // policy. A horizontal strip is then 130 * 0.7 = 91 high.
    const float K =
        (((position == TOP || position == BOTTOM) && tablet) || (fixedWidth && tablet)) ? 0.7f : 1.0f;
    float H = eng::View::visibleSize().height;
    // Takes off the vertical offset at both ends. For a visible height of 1024 the offset is (1024
    // - 768) / 2 = 128, so H is 768, and the panel is raised by the same 128 below.
    if (fixedWidth) H -= 2 * GlobalVar::relativeSize.y;

    eng::Layer* panel = eng::Layer::create();
    panel->setName(kPanelName);
    // The negative x cancels the layer's own offset, so the strip starts at the left edge of the
    // layer's parent even when the layer is shifted.
    panel->setPosition(-layer->position().x, GlobalVar::relativeSize.y);
    layer->addChild(panel, z);

    eng::GradientLayer* backdrop = eng::GradientLayer::create(
        eng::Color4B{0, 0, 0, 255}, eng::Color4B{102, 51, 51, 255}, eng::Vec2(1, 0));
    backdrop->setContentSize(eng::Size(kStripWidth, H));
    backdrop->setOpacity(0);
    panel->addChild(backdrop);
    // Without the icons the fade ends at 0, so the backdrop stays invisible behind a lone tab.
    backdrop->runAction(eng::Sequence::create(
        {eng::Delay::create(0.15f), eng::FadeTo::create(0.26f, complete ? uint8_t(155) : uint8_t(0))}));

    eng::ButtonGroup* menu = eng::ButtonGroup::create();
    menu->setPosition(0, 0);
    panel->addChild(menu);

    eng::ImageButton* tab = NuvikRes::createButton(
        kTabA, [layer](eng::Node*) { tabPressed(layer); }, 8, 1);
    const eng::Size ts = tab->contentSize();
    tab->setPosition(ts.width * 0.5f * K, H - ts.height * 0.5f * K);
    menu->addButton(tab);
    // The tab is created even when it is not offered, because the icon positions below are
    // measured from its place and size.
    ServiceLinks::showOnlyIf(tab, tabOffered);
    tab->setFocusNeverFirst(true);  // promotion: reached on purpose only
    if (position == BOTTOM) {
        tab->setPositionY(ts.height * 0.5f * K);
        // Handing the tab its own callback back keeps the press action while the picture changes.
        NuvikRes::initButton(tab, kTabB, tab->callback(), 6, 1);
    }

    eng::Sprite* picture = NuvikRes::createSprite(kIconMore[0], true);
    // Brings the picture to a width of 100, so one 250 wide gets 0.4; the test also prevents a
    // division by zero.
    if (picture && picture->contentSize().width > 0) picture->setScale(100.0f / picture->contentSize().width);
    GlobalVar::addChildNodeToButton(picture, tab, false, -2, 23);
    if (picture) picture->runAction(cycleTabPicture());

    // The marker's word is the run's language's (its picture has a form per language).
    eng::Sprite* marker = eng::Sprite::create(PictureLanguage::resolve("", kMarker));
    if (marker) {
        marker->setScale(0.65f);
        GlobalVar::addChildNodeToButton(marker, tab, false, 22 - ts.width * 0.5f, ts.height * 0.5f - 20);
    }

    if (!complete) {
        // Second marker: its top-left corner on the tab's top-left corner.
        eng::Sprite* corner = NuvikRes::createSprite(kMarker, true);
        if (corner) {
            corner->setScale(0.75f);
            corner->setAnchor(eng::Vec2(0, 1));
            corner->setPosition(-ts.width * 0.5f, ts.height * 0.5f);
            GlobalVar::addChildFromParent(corner, tab, true);
        }
        // The panel without icons is complete here and appears in place, with no slide.
        return;
    }

    eng::Sprite* frameProbe = NuvikRes::createSprite(kIconFrame, true);
    const eng::Size is = frameProbe ? frameProbe->contentSize() : eng::Size();
    const float bh = kStripWidth * K;
    const float bw = ((is.width + 20) * 4 + ts.width) * K;
    float gap = 20;
    // Shares the height left over by the tab, the four icons and 43 units at the bottom among five
    // gaps. With H 768, K 1, a tab 120 high and icons 100 high, that is (768 - 43 - 120 - 400) / 5
    // = 41.
    if (position == LEFT) gap = (H - ((130 - 120) * 0.5f + 38) - ts.height * K - 4 * is.height * K) / 5;
    if (position == TOP || position == BOTTOM) backdrop->setContentSize(eng::Size(bw, bh));

    for (int i = 0; i < 4; ++i) {
        eng::ImageButton* icon = NuvikRes::createButton(kIconFrame, &iconPressed, 0, 1);
        // Must be stored as std::string, the exact type iconPressed() casts to; a plain character
        // pointer would not be recognised.
        icon->setUserObject(std::string(kUnits[i]));
        icon->setFocusNeverFirst(true);
        menu->addButton(icon);
        if (position == LEFT) {
            icon->setPosition(kStripWidth / 2, tab->position().y - ts.height * K / 2 - is.height * K / 2 -
                                                   gap - i * (is.height * K + gap));
        } else {
            // With K 0.7, a tab 200 wide and frames 100 wide, the tab's centre is at 70, the first
            // icon's at 189 and the next ones 84 further each. The last ends at 476, which is
            // exactly bw.
            icon->setPosition(
                tab->position().x + (ts.width / 2 + is.width / 2 + 20) * K + i * (is.width + 20) * K,
                position == TOP ? H - bh / 2 : bh / 2);
        }
        icon->setScale(0);
        // The first icon starts growing at 0.4 s, just when the panel's slide (0.25 + 0.15) ends,
        // and the others follow 0.05 s apart. The target is K, not 1.
        icon->runAction(eng::Sequence::create(
            {eng::Delay::create(0.4f + 0.05f * i), eng::Ease::backOut(eng::ScaleTo::create(0.5f, K))}));

        // Within the icon's frame, whatever size the service's picture has.
        eng::Sprite* unitPicture = NuvikCrossAds::getSprite(kUnits[i]);
        const float half = halvesPictures() ? 0.5f : 1.0f;
        const eng::Size own = unitPicture->contentSize();
        // The fit is computed for the already halved size, so the half factor has to be multiplied
        // in again for the real picture.
        unitPicture->setScale(half * NuvikCrossAds::fitScale(eng::Size(own.width * half, own.height * half), is));
        GlobalVar::addChildNodeToButton(unitPicture, icon, false, 0, 0);
    }

    const eng::Vec2 at = panel->position();
    if (position == LEFT) {
        // Starts one strip width to the left; the relative move of the same length brings the
        // panel back to its resting place.
        panel->setPositionX(at.x - kStripWidth);
        panel->runAction(eng::Sequence::create(
            {eng::Delay::create(0.25f),
             eng::Ease::sineOut(eng::MoveBy::create(0.15f, eng::Vec2(kStripWidth, 0)))}));
        eng::ImageButton* plate = NuvikRes::createButton(kPlate, nullptr, 0, 1);
        const eng::Size ps = plate->contentSize();
        // Makes the bottom margin equal to the side margins: a plate 110 by 30 is centred at y 10
        // + 15 = 25, leaving 10 on each of the three sides.
        plate->setPosition(kStripWidth / 2, (kStripWidth - ps.width) / 2 + ps.height / 2);
        panel->addChild(plate);
    } else if (position == TOP || position == BOTTOM) {
        eng::GradientLayer* edge = eng::GradientLayer::create(eng::Color4B{102, 51, 51, 155},
                                                              eng::Color4B{102, 51, 51, 0}, eng::Vec2(1, 0));
        // Continues the backdrop past its right end in the same colour, fading to transparent.
        edge->setContentSize(eng::Size(40 * K, bh));
        edge->setPosition(bw, 0);
        backdrop->addChild(edge);
        const float dy = position == TOP ? -130.0f : 130.0f;
        if (position == TOP) backdrop->setPositionY(H - bh);
        // TOP starts 130 above its resting place and moves down, BOTTOM starts 130 below and moves
        // up.
        panel->setPositionY(at.y - dy);
        panel->runAction(eng::Sequence::create(
            {eng::Delay::create(0.25f), eng::Ease::sineOut(eng::MoveBy::create(0.15f, eng::Vec2(0, dy)))}));
    }
}

void NuvikCrossAdsSide::setZOrder(eng::Node* layer, int z) {
    if (eng::Node* panel = layer ? layer->childByName(kPanelName) : nullptr) panel->setLocalZOrder(z);
}

void NuvikCrossAdsSide::setVisible(eng::Node* layer, bool visible) {
    if (eng::Node* panel = layer ? layer->childByName(kPanelName) : nullptr) panel->setVisible(visible);
}

// A result of 0 can mean either a missing panel or a panel at z-order 0.
int NuvikCrossAdsSide::getZOrder(eng::Node* layer) {
    eng::Node* panel = layer ? layer->childByName(kPanelName) : nullptr;
    return panel ? panel->localZOrder() : 0;
}

bool NuvikCrossAdsSide::isVisible(eng::Node* layer) {
    eng::Node* panel = layer ? layer->childByName(kPanelName) : nullptr;
    return panel ? panel->isVisible() : false;
}
