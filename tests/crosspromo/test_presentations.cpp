// The three presentations of the promotion catalogue: the side panel on the main menu, the exit
// dialog over a scene and the full-screen promotion pushed over the running scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "NodeProbes.h"
#include "PromoHarness.h"
#include "ServicePages.h"
#include "TestPng.h"
#include "advertising/NuvikCrossAdsSide.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/ColorLayer.h"
#include "engine/core/Director.h"
#include "engine/core/GradientLayer.h"
#include "engine/core/ImageButton.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Sprite.h"
#include "menus/SceneMenu.h"

using eng::Vec2;

namespace {

// start() writes this name into NuvikCrossAds::_packageName, so the addresses built by viewUrl()
// and clickUrl() match those the code under test requests.
const std::string kPackage = "com.nuvikworks.kipra";
// The order matters: start() numbers the units from 31 in this order, so kIcons[i] has the id 31 +
// i and the third icon reports as 33.
const char* kIcons[4] = {"icon_ads1", "icon_ads2", "icon_ads3", "icon_ads4"};

eng::Scene* probeMore() {
    return standInScene("SceneMore");
}
// The same for NuvikCrossAdsTargets::farewell, the scene the dialog's exit button leads to.
eng::Scene* probeBye() {
    return standInScene("SceneBye");
}
// The host part must stay equal to the catalogue.base that start() sets, closing slash included,
// because the tests compare whole addresses.
std::string viewUrl(int id) {
    return "http://127.0.0.1:1/cross/v2/ads_view/" + std::to_string(id) + "/" + kPackage + "/android";
}
// Looked for in openedUrls(), not in httpUrls(): a click is handed to the system, while a view
// report is a request of the game itself.
std::string clickUrl(int id) {
    return "http://127.0.0.1:1/cross/v2/ads_click/" + std::to_string(id) + "/" + kPackage + "/android";
}
// Counts exact matches, so a test can tell one report from three and not just that a report was
// made.
int countOf(const std::vector<std::string>& v, const std::string& x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

// --- side panel

struct Side {
    // Stays null when the layer has no panel; the other fields are then null or empty too.
    eng::Node* panel = nullptr;
    eng::GradientLayer* backdrop = nullptr;
    eng::ButtonGroup* menu = nullptr;
    eng::ImageButton* tab = nullptr;
    // In the order of the button group, which is the order of kIcons. An entry is null if that
    // child is not an ImageButton.
    std::vector<eng::ImageButton*> icons;
};

// Finds the panel by name and its parts by type, then reads the button group by position: child 0
// is the tab and the rest are icons. The pointers are borrowed from the scene, so a Side must not
// be used after its layer is gone.
Side sideOf(eng::Node* layer) {
    Side s;
    s.panel = layer->childByName("SIDE_ADS");
    if (!s.panel) return s;
    for (eng::Node* c : s.panel->children()) {
        if (auto* g = dynamic_cast<eng::GradientLayer*>(c)) s.backdrop = g;
        if (auto* m = dynamic_cast<eng::ButtonGroup*>(c)) s.menu = m;
    }
    if (s.menu && !s.menu->children().empty()) {
        s.tab = dynamic_cast<eng::ImageButton*>(s.menu->children()[0]);
        // Starts at 1 because child 0 is the tab. A panel without icons has a group of one child
        // and leaves the vector empty.
        for (size_t i = 1; i < s.menu->children().size(); ++i)
            s.icons.push_back(dynamic_cast<eng::ImageButton*>(s.menu->children()[i]));
    }
    return s;
}

// There is no SetUp here: each test calls start() itself, since the window size differs between
// tests and the pictures have to be in place before the menu or panel is built.
class PromoTest : public testing::Test {
  protected:
    // Fills the catalogue by hand instead of downloading it: four icon units with the ids 31 to
    // 34, and the dialog's units 41 (Indonesian) and 42 (English). Pictures are not part of it; a
    // test adds those with putPicture().
    void start(eng::Size window = {1024, 768}) {
        // make_unique builds the new harness before the assignment destroys the old one. A test
        // that starts more than once therefore resets h first, so that two harnesses never exist
        // at the same time.
        h = std::make_unique<PromoHarness>("present", window);
        // Reports go to a port where nothing listens: they are recorded and then fail quietly.
        eng::BuildSettings::set("catalogue.base", "http://127.0.0.1:1/");
        servicepages::configureAll();
        NuvikCrossAds::_packageName = kPackage;
        int id = 31;
        // The address field stays empty: the pictures come from putPicture(), so no download is
        // needed.
        for (const char* unit : kIcons) NuvikCrossAds::adsVector.push_back({id++, unit, ""});
        NuvikCrossAds::adsVector.push_back({41, "exit_ads_id", ""});
        NuvikCrossAds::adsVector.push_back({42, "exit_ads_en", ""});
    }
    // Gives pictures to the first count units; count must not exceed the four entries of kIcons.
    // At 84 x 84 a picture fits the icon's 100 x 100 frame and is drawn at scale 1.
    void icons(int count) {
        for (int i = 0; i < count; ++i)
            h->putPicture(kIcons[i], testpng::make(84, 84, {220, 60, 60}, {250, 210, 80}));
    }
    // The menu with all four icons pictured and its side panel settled in.
    Side menuWithFourIcons() {
        // The pictures and the target are set before the scene is built. The 1.5 s that follow
        // cover the slide, which starts at 0.25 s, so the buttons are at rest when a test asks for
        // their centres to tap.
        start();
        icons(4);
        NuvikCrossAdsTargets::moreApps = &probeMore;
        SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
        h->run(1.5);
        return sideOf(menu);
    }
    // Ends the harness while the derived fixture is still whole. Left to the destructors, h would
    // go after the members of DialogTest and InterstitialTest, although the callback
    // InterstitialTest hands out writes to those members.
    void TearDown() override { h.reset(); }
    std::unique_ptr<PromoHarness> h;
};

// The icons come all together or not at all: with icon_ads4 lacking a picture, the three others
// are left out as well and the panel holds only its tab.
TEST_F(PromoTest, MenuWithThreeOfFourPicturesShowsTheTabAloneAndReportsNothing) {
    start();
    icons(3);
    SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
    ASSERT_NE(menu, nullptr);
    h->run(0.5);
    Side s = sideOf(menu);
    ASSERT_NE(s.panel, nullptr);
    ASSERT_NE(s.tab, nullptr);
    EXPECT_TRUE(s.icons.empty());
    EXPECT_EQ(s.panel->localZOrder(), 0);
    // With no icons the panel is in place at 0.5 s; compare the four-icon menu, where it is still
    // off screen at 0.3 s.
    EXPECT_FLOAT_EQ(s.panel->position().x, 0);
    ASSERT_NE(s.backdrop, nullptr);
    // Goes on to 0.9 s to show that the backdrop stays transparent and does not merely fade in
    // late. With four icons it reaches 155.
    h->run(0.4);
    EXPECT_EQ(s.backdrop->opacity(), 0);
    EXPECT_FLOAT_EQ(s.tab->position().x, 65);
    EXPECT_FLOAT_EQ(s.tab->position().y, 768 - 75);
    // Animated picture and the small marker on the tab's image, the big marker on the tab.
    ASSERT_EQ(s.tab->normalImage()->childCount(), 2);
    EXPECT_EQ(pictureOf(s.tab->normalImage()->children()[0]), "IconMore1.png");
    EXPECT_EQ(pictureOf(s.tab->normalImage()->children()[1]), "AdColor.png");
    EXPECT_FLOAT_EQ(s.tab->normalImage()->children()[1]->scaleX(), 0.65f);
    int bigMarkers = 0;
    // Looks only at the tab's direct children. The small marker is a child of the tab's image, so
    // it is not counted here.
    for (eng::Node* c : s.tab->children())
        if (pictureOf(c) == "AdColor.png") {
            ++bigMarkers;
            EXPECT_FLOAT_EQ(c->scaleX(), 0.75f);
            // Its top-left corner on the tab's top-left corner.
            const eng::Rect r = c->worldBoundingBox();
            // y grows upwards, so the top edge of a box is its origin's y plus its height.
            const eng::Rect t = s.tab->worldBoundingBox();
            EXPECT_NEAR(r.origin.x, t.origin.x, 0.01);
            EXPECT_NEAR(r.origin.y + r.size.height, t.origin.y + t.size.height, 0.01);
        }
    EXPECT_EQ(bigMarkers, 1);
    // Searches for the path part rather than for viewUrl() of known ids, so a report with an
    // unexpected id, such as 0 for an unknown unit, is caught too.
    for (const std::string& url : PromoHarness::httpUrls())
        EXPECT_EQ(url.find("ads_view"), std::string::npos) << url;
}

// The samples are taken at 0.5, 1.5, 2.5, 3.5 and 4.5 s, in the middle of each picture's second,
// so rounding to whole frames cannot move one across a change. The fourth sample shows the first
// picture again, which proves the cycle has three.
TEST_F(PromoTest, TabPictureCyclesOncePerSecond) {
    start();
    eng::Layer* layer = h->startEmpty();
    NuvikCrossAdsSide::add(layer, NuvikCrossAdsSide::LEFT, 0);
    eng::Node* picture = sideOf(layer).tab->normalImage()->children()[0];
    // The scale that draws the first picture 100 units wide. It is kept to check below that
    // changing the picture leaves the node's scale alone.
    const float scale = picture->scaleX();
    EXPECT_FLOAT_EQ(scale * picture->contentSize().width, 100.0f);
    const char* expected[] = {"IconMore1.png", "IconMore2.png", "IconMore3.png", "IconMore1.png",
                              "IconMore2.png"};
    h->run(0.5);
    for (const char* name : expected) {
        EXPECT_EQ(pictureOf(picture), name);
        EXPECT_FLOAT_EQ(picture->scaleX(), scale);
        h->run(1.0);
    }
}

// Checks the panel twice: at 0.3 s, just after the slide has begun, and at 1.2 s, when it has come
// to rest. The icons' places are measured from the tab's lower edge, not from the screen.
TEST_F(PromoTest, MenuWithAllFourPicturesHangsTheIconsBelowTheTabOneGapApart) {
    start();
    icons(4);
    SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
    h->run(0.3);
    Side s = sideOf(menu);
    ASSERT_EQ(s.icons.size(), 4u);
    // Still off screen to the left until the slide starts at 0.25 s.
    EXPECT_LT(s.panel->position().x, 0);
    h->run(0.9);
    EXPECT_NEAR(s.panel->position().x, 0, 1e-3);
    EXPECT_EQ(s.backdrop->opacity(), 155);
    EXPECT_FLOAT_EQ(s.backdrop->contentSize().height, 768);
    // The tab's centre lies 75 below the top, at 693, and its lower edge another 75 down, at 618.
    const float tabBottom = s.tab->position().y - 75;
    // Each icon lies 135 below the one before. From 618 this gives the centres 533, 398, 263 and
    // 128.
    const float below[4] = {85, 220, 355, 490};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s.icons[i]->position().x, 65) << i;
        EXPECT_NEAR(tabBottom - s.icons[i]->position().y, below[i], 1e-3) << i;
        EXPECT_FLOAT_EQ(s.icons[i]->scaleX(), 1) << i;
        // The button carries its unit's name as a std::string. any_cast throws if another type is
        // stored, which also fails the test.
        EXPECT_EQ(std::any_cast<std::string>(s.icons[i]->userObject()), kIcons[i]);
        // The unit's picture on the frame's images, at its centre.
        eng::Node* image = s.icons[i]->normalImage();
        // The unit's picture is a child of the button's image, not of the button itself, so it has
        // to be looked for here.
        ASSERT_EQ(image->childCount(), 1);
        EXPECT_EQ(pictureOf(image->children()[0]), std::string("unit_") + kIcons[i] + "_ads.png");
        EXPECT_NEAR(centre(image->children()[0]).y, s.icons[i]->position().y, 1e-3);
    }
    // The plate: not a button of the group, its bottom margin equal to its side margin.
    eng::ImageButton* plate = nullptr;
    // The plate is searched among the panel's own children. The tab and the icons belong to the
    // button group and are not met here.
    for (eng::Node* c : s.panel->children())
        if (auto* b = dynamic_cast<eng::ImageButton*>(c)) plate = b;
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(pictureOf(plate->normalImage()), "PanelGameAd.png");
    EXPECT_FLOAT_EQ(plate->position().x, 65);
    EXPECT_FLOAT_EQ(plate->position().y, 10 + 28);
    // One view report per icon.
    const auto urls = PromoHarness::httpUrls();
    // Exactly one report for each id: building the panel must ask for each unit's sprite once
    // only, since every request for a sprite counts as a view.
    for (int id = 31; id <= 34; ++id) EXPECT_EQ(countOf(urls, viewUrl(id)), 1) << id;
}

// The recorded events are cleared before each tap, so the counts of sounds, opened addresses and
// scene changes belong to that tap alone.
TEST_F(PromoTest, TouchingTheThirdIconOpensItsUnitAndTheTabLeadsToTheMoreAppsPage) {
    Side s = menuWithFourIcons();
    ASSERT_EQ(s.icons.size(), 4u);
    eng::EventStream::clearRecorded();
    h->tap(centre(s.icons[2]));
    EXPECT_EQ(PromoHarness::openedUrls(), std::vector<std::string>{clickUrl(33)});
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 1);
    // An icon opens its address outside the game; the menu must still be the running scene, so
    // that the tab can be tapped next.
    EXPECT_NE(eng::Director::runningScene()->name(), "SceneMore");

    eng::EventStream::clearRecorded();
    h->tap(centre(s.tab));
    const auto scenes = PromoHarness::events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "SceneMore");
    EXPECT_EQ(scenes.back()["transition"], "fade");
    EXPECT_EQ(scenes.back()["duration"], 0.25);
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 1);
    // The order of the sound events is left open: it is enough that one of them starts a piece
    // marked as music.
    bool theme = false;
    for (const eng::Json& e : PromoHarness::events("sound"))
        theme |= e["op"] == "play" && e.value("music", false);
    EXPECT_TRUE(theme);
    // Longer than the 0.25 s fade. Until the transition is over, the running scene need not be the
    // target itself.
    h->run(0.6);
    EXPECT_EQ(eng::Director::runningScene()->name(), "SceneMore");
}

// Walks the panel by keys alone: Down goes from the tab through the icons in order, Up goes back,
// and Enter and Space both act as a tap would.
TEST_F(PromoTest, KeysWalkFromTheTabDownTheIconsAndPressThemAsTaps) {
    Side s = menuWithFourIcons();
    ASSERT_EQ(s.icons.size(), 4u);
    eng::FocusManager& focus = eng::Director::runningScene()->focus();
    h->key(eng::kKeyTab);
    // The tab hangs at the top-left, first in reading order, but promotion is never the first
    // focus: the menu's own first target is.
    auto* menu = dynamic_cast<SceneMenu*>(eng::Director::runningScene()->childByTag(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(focus.focused(), menu->buttonBelajar);
    // The focus is set by hand, because the Tab key above went to the menu's own button.
    focus.focus(s.tab);
    ASSERT_EQ(focus.focused(), s.tab);
    for (eng::ImageButton* icon : s.icons) {
        h->key(eng::kKeyDown);
        EXPECT_EQ(focus.focused(), icon);
    }
    // The loop ended on the fourth icon, so one step up gives the third, whose unit has the id 33.
    h->key(eng::kKeyUp);
    ASSERT_EQ(focus.focused(), s.icons[2]);
    eng::EventStream::clearRecorded();
    h->key(eng::kKeyEnter);
    EXPECT_EQ(PromoHarness::openedUrls(), std::vector<std::string>{clickUrl(33)});
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 1);

    // Opening an icon's unit does not leave the menu, so the same tab can be focused and pressed
    // now.
    focus.focus(s.tab);
    eng::EventStream::clearRecorded();
    h->key(eng::kKeySpace);
    const auto scenes = PromoHarness::events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "SceneMore");
}

// Both edges share the places along x and differ in y: near the top edge the icons are at 768 - 65
// = 703 and the tab at 768 - 75 = 693; near the bottom edge they are at 65 and 75.
TEST_F(PromoTest, HorizontalStripsLieAlongTheirEdge) {
    start();
    icons(4);
    struct Case {
        int position;
        float iconY, tabY;
        const char* tabPicture;
    } cases[] = {
        {NuvikCrossAdsSide::TOP, 768 - 65, 768 - 75, "PanelMoreGamesA.png"},
        {NuvikCrossAdsSide::BOTTOM, 65, 75, "PanelMoreGamesB.png"},
    };
    for (const Case& c : cases) {
        // A new layer for each case, so sideOf() cannot find the panel of the previous one.
        eng::Layer* layer = h->startEmpty();
        NuvikCrossAdsSide::add(layer, c.position, 2);
        h->run(1.0);
        Side s = sideOf(layer);
        ASSERT_EQ(s.icons.size(), 4u);
        EXPECT_NEAR(s.panel->position().y, 0, 1e-3) << c.position;
        EXPECT_FLOAT_EQ(s.tab->position().y, c.tabY);
        EXPECT_EQ(pictureOf(s.tab->normalImage()), c.tabPicture);
        // Four icons of 100 with a gap of 20 take 480; with the 130 added, the strip is 610 long.
        EXPECT_FLOAT_EQ(s.backdrop->contentSize().width, (100 + 20) * 4 + 130);
        EXPECT_FLOAT_EQ(s.backdrop->contentSize().height, 130);
        for (int i = 0; i < 4; ++i) {
            // The first icon is 135 from the tab's centre at 65 and the others follow 120 apart:
            // 200, 320, 440 and 560.
            EXPECT_FLOAT_EQ(s.icons[i]->position().x, 65 + 135 + 120 * i);
            EXPECT_FLOAT_EQ(s.icons[i]->position().y, c.iconY);
        }
        ASSERT_EQ(s.backdrop->childCount(), 1);
        // The backdrop's only child sits at the strip's far end, at the same 610 as the backdrop's
        // width.
        EXPECT_FLOAT_EQ(s.backdrop->children()[0]->position().x, 610);
    }
}

// On a layer without a panel the getters answer 0 and false, and the setters do nothing; above all
// they do not create a panel, which the child count of 0 shows. After add() the same calls act on
// the panel.
TEST_F(PromoTest, ZOrderAndVisibilityAnswerForThePanelOnly) {
    start();
    eng::Layer* layer = h->startEmpty();
    EXPECT_EQ(NuvikCrossAdsSide::getZOrder(layer), 0);
    EXPECT_FALSE(NuvikCrossAdsSide::isVisible(layer));
    NuvikCrossAdsSide::setZOrder(layer, 5);
    NuvikCrossAdsSide::setVisible(layer, true);
    EXPECT_EQ(layer->childCount(), 0);
    NuvikCrossAdsSide::add(layer, NuvikCrossAdsSide::LEFT, 7);
    EXPECT_EQ(NuvikCrossAdsSide::getZOrder(layer), 7);
    EXPECT_TRUE(NuvikCrossAdsSide::isVisible(layer));
    NuvikCrossAdsSide::setZOrder(layer, 3);
    NuvikCrossAdsSide::setVisible(layer, false);
    EXPECT_EQ(NuvikCrossAdsSide::getZOrder(layer), 3);
    EXPECT_FALSE(NuvikCrossAdsSide::isVisible(layer));
}

// --- exit dialog

struct Dialog {
    eng::Node* node = nullptr;
    // Copied from the caller and not searched for; tests that do not look at the panel pass
    // nullptr.
    eng::Node* panel = nullptr;
    eng::ButtonGroup* menu = nullptr;
    eng::ImageButton* picture = nullptr;
    // Found by its name, as the caller supplies this button, and kept as the general Button type.
    eng::Button* close = nullptr;
    eng::ImageButton* exit = nullptr;
    eng::ImageButton* install = nullptr;
};

// Finds the dialog by its node's name. A dialog being taken down has been renamed to LAYER_USED,
// so the result for it is empty, just as when there is no dialog.
Dialog dialogOf(eng::Node* layer, eng::Node* panel) {
    Dialog d;
    d.node = layer->childByName("NUVIK_EXIT_ADS");
    if (!d.node) return d;
    d.panel = panel;
    d.menu = dynamic_cast<eng::ButtonGroup*>(d.node->childByName("MENU"));
    // The places 0, 2 and 3 below mean something only in a group of exactly four. With another
    // count the buttons stay null, and the callers' assertions on them fail.
    if (!d.menu || d.menu->childCount() != 4) return d;
    d.picture = dynamic_cast<eng::ImageButton*>(d.menu->children()[0]);
    d.close = dynamic_cast<eng::Button*>(d.menu->childByName("CLOSE"));
    d.exit = dynamic_cast<eng::ImageButton*>(d.menu->children()[2]);
    d.install = dynamic_cast<eng::ImageButton*>(d.menu->children()[3]);
    return d;
}

// Starts every test with an empty layer, both languages' units pictured and a panel file of known
// size, so the expected scales and places can be worked out by hand.
class DialogTest : public PromoTest {
  protected:
    void SetUp() override {
        start();
        const fs::path file = h->root() / "panel800x600.png";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before panel() reads it.
        std::ofstream(file, std::ios::binary) << testpng::make(800, 600, {250, 240, 200}, {240, 200, 120});
        panelFile = file.string();
        h->putPicture("exit_ads_id", testpng::make(400, 240, {60, 160, 60}, {200, 250, 120}));
        h->putPicture("exit_ads_en", testpng::make(360, 200, {60, 60, 160}, {120, 200, 250}));
        layer = h->startEmpty();
    }
    // Makes a new sprite on each call, because every showing is given a panel of its own.
    eng::Sprite* panel() { return eng::Sprite::create(panelFile); }
    eng::ImageButton* closeButton() { return NuvikRes::createButton("internal/ButtonClose.png", 0, 1); }
    std::string panelFile;
    eng::Layer* layer = nullptr;
};

// Shows two dialogs in turn: the first panel is scaled to the dialog's area, the second keeps its
// own size after setExitAdsPanelScale(1). The close button must follow the panel's corner in both.
TEST_F(DialogTest, FitScaleCoversTheDialogAreaAndTheButtonsSettleInPlace) {
    eng::Sprite* p = panel();
    int closes = 0;
    NuvikCrossAdsDialog::showExitAds(
        layer, p, closeButton(), [&](eng::Node*) { ++closes; }, 4);
    EXPECT_TRUE(NuvikCrossAdsDialog::isShowingExitAds());
    Dialog d = dialogOf(layer, p);
    ASSERT_NE(d.node, nullptr);
    ASSERT_NE(d.close, nullptr);
    ASSERT_NE(d.picture, nullptr);
    EXPECT_EQ(d.node->localZOrder(), 4);
    // The area is 723 x 547 and the panel 800 x 600. Each axis is scaled by itself: 723 / 800 =
    // 0.90375 and 547 / 600 = 0.91167.
    EXPECT_FLOAT_EQ(p->scaleX(), 0.90375f);
    EXPECT_NEAR(p->scaleY(), 0.9116667f, 1e-6);
    // The panel's upper right corner: half of 723 and half of 547 away from the screen's centre at
    // 512, 384.
    EXPECT_NEAR(d.close->position().x, 512 + 361.5f, 1e-3);
    EXPECT_NEAR(d.close->position().y, 384 + 273.5f, 1e-3);
    ASSERT_NE(d.node->childByTag(5), nullptr);
    EXPECT_NE(dynamic_cast<eng::ColorLayer*>(d.node->childByTag(5)), nullptr);
    // Three pictures of the unit for one showing, three view reports.
    EXPECT_EQ(countOf(PromoHarness::httpUrls(), viewUrl(41)), 3);
    EXPECT_EQ(pictureOf(d.picture->normalImage()), "unit_exit_ads_id_ads.png");
    EXPECT_EQ(pictureOf(d.exit->normalImage()), "ButtonExit.png");
    EXPECT_EQ(pictureOf(d.install->normalImage()), "ButtonInstall.png");
    // The shadow behind the picture.
    ASSERT_GE(d.picture->childCount(), 3);
    eng::Node* shadow = nullptr;
    // The shadow is known only by its z-order of -1, which draws it behind the picture.
    for (eng::Node* c : d.picture->children())
        if (c->localZOrder() == -1) shadow = c;
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->opacity(), 155);
    EXPECT_FLOAT_EQ(shadow->scaleY(), 1.05f);

    h->run(1.0);
    // By now the dimming layer has faded in and the moving parts have settled; the places checked
    // below are resting places.
    EXPECT_EQ(d.node->childByTag(5)->opacity(), 125);
    EXPECT_NEAR(p->position().x, 512, 1e-3);
    EXPECT_NEAR(p->position().y, 384, 1e-3);
    EXPECT_NEAR(d.picture->position().y, 384 + 50, 1e-3);
    EXPECT_FLOAT_EQ(d.picture->scaleX(), 1);
    // The two buttons lie 120 to either side of the centre at 512: 392 and 632.
    EXPECT_FLOAT_EQ(d.exit->position().x, 392);
    EXPECT_FLOAT_EQ(d.install->position().x, 632);
    EXPECT_FLOAT_EQ(d.install->position().y, 192);
    EXPECT_FLOAT_EQ(d.close->scaleX(), 1);
    EXPECT_EQ(closes, 0);

    // A panel kept at its own size.
    NuvikCrossAdsDialog::hideExitAds(layer);
    // This callback has run by the time hideExitAds() returns. The one given to
    // showExitAdsWithLocalCallback() comes only when the take-down has finished.
    EXPECT_EQ(closes, 1);
    // Lets the first dialog finish leaving before the second is put on the same layer.
    h->run(0.5);
    NuvikCrossAdsDialog::setExitAdsPanelScale(1);
    eng::Sprite* q = panel();
    NuvikCrossAdsDialog::showExitAds(layer, q, closeButton(), nullptr, 0);
    Dialog e = dialogOf(layer, q);
    ASSERT_NE(e.close, nullptr);
    EXPECT_FLOAT_EQ(q->scaleX(), 1);
    EXPECT_FLOAT_EQ(q->scaleY(), 1);
    // Unscaled, the panel's half size is 400 x 300, so its corner is at 512 + 400 = 912 and 384 +
    // 300 = 684.
    EXPECT_FLOAT_EQ(e.close->position().x, 912);
    EXPECT_FLOAT_EQ(e.close->position().y, 684);
}

// The caller asks for z-order 3 and gets 99. The test then follows the take-down in time: renamed
// at once, still moving at 0.2 s, gone and reported at 0.45 s.
TEST_F(DialogTest, LocalCallbackDialogLiesAtNinetyNineAndReportsItsEndOnce) {
    int closed = 0;
    eng::Node* sender = nullptr;
    NuvikCrossAdsDialog::showExitAdsWithLocalCallback(
        layer, panel(), closeButton(),
        [&](eng::Node* s) {
            ++closed;
            sender = s;
        },
        3);
    Dialog d = dialogOf(layer, nullptr);
    ASSERT_NE(d.close, nullptr);
    EXPECT_EQ(d.node->localZOrder(), 99);
    h->run(0.6);
    eng::EventStream::clearRecorded();
    h->tap(centre(d.close));
    // The touch, then the take-down presses close once more, which plays it again and finds
    // the dialog already renamed.
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 2);
    EXPECT_EQ(layer->childByName("NUVIK_EXIT_ADS"), nullptr);
    EXPECT_NE(layer->childByName("LAYER_USED"), nullptr);
    // The flag stays set through the whole take-down, although the dialog can no longer be found
    // by its name.
    EXPECT_TRUE(NuvikCrossAdsDialog::isShowingExitAds());
    // A second take-down during the first does nothing.
    NuvikCrossAdsDialog::hideExitAds(layer);
    h->run(0.2);
    EXPECT_EQ(closed, 0);
    const float y = d.menu->position().y;
    EXPECT_GT(y, 0);
    h->run(0.25);
    EXPECT_EQ(closed, 1);
    // The callback is given the running scene, not the dialog, whose node has left the layer.
    EXPECT_EQ(sender, eng::Director::runningScene());
    EXPECT_FALSE(NuvikCrossAdsDialog::isShowingExitAds());
    EXPECT_EQ(layer->childByName("LAYER_USED"), nullptr);
    // Still the two sounds of the tap: the second hideExitAds() pressed no button.
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 2);
    h->run(1.0);
    EXPECT_EQ(closed, 1);
}

// Unlike the exit button, the install button and the picture both open the unit's address and
// leave the dialog standing, so each tap gives one click and one sound.
TEST_F(DialogTest, EnglishDialogPromotesItsOwnUnitAndStaysUpWhenTouched) {
    GlobalVar::language = 1;
    EXPECT_TRUE(NuvikCrossAdsDialog::isExitAdsLoaded());
    NuvikCrossAdsDialog::showExitAds(layer, panel(), closeButton(), nullptr, 0);
    Dialog d = dialogOf(layer, nullptr);
    ASSERT_NE(d.install, nullptr);
    EXPECT_EQ(pictureOf(d.picture->normalImage()), "unit_exit_ads_en_ads.png");
    EXPECT_EQ(pictureOf(d.exit->normalImage()), "EN_ButtonExit.png");
    EXPECT_EQ(pictureOf(d.install->normalImage()), "EN_ButtonInstall.png");
    EXPECT_EQ(countOf(PromoHarness::httpUrls(), viewUrl(42)), 3);
    h->run(1.0);
    eng::EventStream::clearRecorded();
    h->tap(centre(d.install));
    h->tap(centre(d.picture));
    EXPECT_EQ(PromoHarness::openedUrls(), (std::vector<std::string>{clickUrl(42), clickUrl(42)}));
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 2);
    h->run(1.0);
    EXPECT_NE(layer->childByName("NUVIK_EXIT_ADS"), nullptr);
    EXPECT_TRUE(NuvikCrossAdsDialog::isShowingExitAds());
}

// Every language's dialog shows its own buttons: English under its EN_ names, the others in
// their language folder (before, every language but English got the Indonesian words); the
// catalogue's English promotion serves every language but Indonesian.
TEST_F(DialogTest, EachLanguageShowsItsOwnButtonsAndTheIndonesianUnitOnlyInIndonesian) {
    // The full ending of the path is compared, because Indonesian, German and French buttons share
    // the same base names and differ only in their folder.
    struct Case {
        int language;
        const char* exit;
        const char* install;
        const char* unit;
    } cases[] = {
        {0, "internal/ExitDialog/ButtonExit.png", "internal/ExitDialog/ButtonInstall.png", "exit_ads_id"},
        {1, "internal/ExitDialog/EN_ButtonExit.png", "internal/ExitDialog/EN_ButtonInstall.png", "exit_ads_en"},
        {6, "internal/de/ExitDialog/ButtonExit.png", "internal/de/ExitDialog/ButtonInstall.png", "exit_ads_en"},
        {4, "internal/fr/ExitDialog/ButtonExit.png", "internal/fr/ExitDialog/ButtonInstall.png", "exit_ads_en"},
    };
    auto endsWith = [](const std::string& s, const std::string& end) {
        // The size is tested first: without that, the unsigned subtraction would wrap round for a
        // path shorter than the ending.
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        GlobalVar::language = c.language;
        EXPECT_EQ(NuvikCrossAdsDialog::unitName(), c.unit);
        NuvikCrossAdsDialog::showExitAds(layer, panel(), closeButton(), nullptr, 0);
        Dialog d = dialogOf(layer, nullptr);
        ASSERT_NE(d.install, nullptr);
        const std::string exitFile = dynamic_cast<eng::Sprite*>(d.exit->normalImage())->file();
        const std::string installFile = dynamic_cast<eng::Sprite*>(d.install->normalImage())->file();
        EXPECT_TRUE(endsWith(exitFile, c.exit)) << exitFile;
        EXPECT_TRUE(endsWith(installFile, c.install)) << installFile;
        EXPECT_EQ(pictureOf(d.picture->normalImage()), std::string("unit_") + c.unit + "_ads.png");
        NuvikCrossAdsDialog::hideExitAds(layer);
        // The old dialog must be gone before the next language's is shown on the same layer.
        h->run(1.0);
    }
}

TEST_F(DialogTest, ExitLeavesThroughTheFarewellScene) {
    NuvikCrossAdsTargets::farewell = &probeBye;
    NuvikCrossAdsDialog::showExitAds(layer, panel(), closeButton(), nullptr, 0);
    Dialog d = dialogOf(layer, nullptr);
    ASSERT_NE(d.exit, nullptr);
    h->run(1.0);
    eng::EventStream::clearRecorded();
    h->tap(centre(d.exit));
    const auto scenes = PromoHarness::events("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "SceneBye");
    EXPECT_EQ(scenes.back()["transition"], "fade");
    EXPECT_EQ(scenes.back()["duration"], 0.2);
    EXPECT_EQ(PromoHarness::timesPlayed("sfx/touch.ogg"), 1);
    h->run(0.5);
    EXPECT_EQ(eng::Director::runningScene()->name(), "SceneBye");
}

// The callback is set directly, as a showing would leave it. With no dialog on the layer it must
// neither run at once nor after a delay.
TEST_F(DialogTest, HidingWithoutADialogDoesNothing) {
    int calls = 0;
    NuvikCrossAdsDialog::_exitAdsClosedCallback = [&](eng::Node*) { ++calls; };
    NuvikCrossAdsDialog::hideExitAds(layer);
    h->run(0.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(layer->childCount(), 0);
}

// --- full-screen promotion

// The service's pictures come in any size: each is drawn within the frame its presentation
// gives it (an icon's 100 x 100 frame; the dialog's panel, less its border at the sides and the
// title and the buttons above and below), and one that fits already keeps its own size.
TEST_F(PromoTest, UnitPicturesFitTheirPresentationsFrame) {
    // Expected scales are the smallest of 1, frame width / w and frame height / h. For 2000 x 100
    // the width decides, 643 / 2000 in the dialog; for 600 x 600 it is the height, 387 / 600. The
    // 84 x 84 picture is not enlarged.
    struct Case {
        int w, h;
        float iconScale;    // of the icon's picture
        float dialogScale;  // of the dialog's picture (panel 723 x 547: frame 643 x 387)
    };
    const Case cases[] = {
        {84, 84, 1.0f, 1.0f},
        {600, 600, 100.0f / 600, 387.0f / 600},
        {2048, 2048, 100.0f / 2048, 387.0f / 2048},
        {2000, 100, 100.0f / 2000, 643.0f / 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        start();
        const std::string picture = testpng::make(c.w, c.h, {220, 60, 60}, {250, 210, 80});
        for (const char* unit : kIcons) h->putPicture(unit, picture);
        h->putPicture("exit_ads_id", picture);
        SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
        h->run(1.5);
        Side s = sideOf(menu);
        ASSERT_EQ(s.icons.size(), 4u);
        for (eng::ImageButton* icon : s.icons) {
            eng::Node* shown = icon->normalImage()->children()[0];
            EXPECT_NEAR(shown->scaleX(), c.iconScale, 1e-5);
            // The scale is rounded to float, so a picture that fills its frame may come out a
            // trace larger; the 1e-3 allows for that.
            EXPECT_LE(shown->contentSize().width * shown->scaleX(), icon->normalImage()->contentSize().width + 1e-3);
            EXPECT_LE(shown->contentSize().height * shown->scaleY(), icon->normalImage()->contentSize().height + 1e-3);
        }
        // The dialog is tested on an empty layer, which replaces the menu, so only its own picture
        // is measured.
        eng::Layer* layer = h->startEmpty();
        eng::Sprite* panel = NuvikRes::createSprite("internal/PanelIconAds.png", true);
        NuvikCrossAdsDialog::showExitAds(layer, panel, NuvikRes::createButton("internal/ButtonClose.png", 0, 1),
                                         nullptr, 0);
        h->run(1.0);
        eng::ImageButton* shown = dialogOf(layer, panel).picture;
        ASSERT_NE(shown, nullptr);
        EXPECT_NEAR(shown->scaleX(), c.dialogScale, 1e-5);
        NuvikCrossAdsDialog::hideExitAds(layer);
        h->run(0.5);
        // Ends this case's harness before the next pass builds another.
        h.reset();
    }
}

// Language 1 asks for the English unit, which has nothing to show. The Indonesian picture is there
// but is not used in its place: the callback runs before the call returns, and no scene is pushed.
TEST_F(PromoTest, NothingToShowRunsTheCallbackAtOnce) {
    start();
    h->putPicture("exit_ads_id", testpng::make(64, 48, {1, 1, 1}, {2, 2, 2}));
    h->putPicture("exit_ads_en", "");
    eng::Layer* layer = h->startEmpty();
    eng::SettingsStore::setInt("USER_LANG", 1);
    GlobalVar::language = 1;
    int calls = 0;
    eng::Node* sender = nullptr;
    NuvikCrossAdsInterstitial::showInterstitial([&](eng::Node* s) {
        ++calls;
        sender = s;
    });
    EXPECT_EQ(calls, 1);
    // With no promotion to name as sender, the callback gets the scene that was running, the
    // parent of the empty layer.
    EXPECT_EQ(sender, layer->parent());
    h->run(0.5);
    EXPECT_EQ(eng::Director::sceneStackSize(), 1);
    EXPECT_EQ(calls, 1);
    // An empty callback is not run.
    NuvikCrossAdsInterstitial::showInterstitial(nullptr);
    h->run(0.1);
    EXPECT_EQ(eng::Director::sceneStackSize(), 1);
}

class InterstitialTest : public PromoTest {
  protected:
    // Called by the test and not from SetUp, so that a test can choose runLanguage first.
    void show() {
        start();
        h->putPicture("exit_ads_id", testpng::make(512, 256, {1, 1, 1}, {2, 2, 2}));
        h->putPicture("exit_ads_en", testpng::make(300, 150, {1, 1, 1}, {2, 2, 2}));
        below = h->startEmpty()->parent();
        // The run's language decides, not a stored one.
        eng::SettingsStore::setInt("USER_LANG", 0);
        // Set against the stored value 0, so a promotion that read the store would show the
        // Indonesian unit and be noticed.
        GlobalVar::language = runLanguage;
        NuvikCrossAdsInterstitial::showInterstitial([this](eng::Node* s) {
            ++calls;
            sender = s;
        });
        h->run(0.5);
        // Null if no promotion was pushed, which is why every test first asserts on it.
        promo = dynamic_cast<NuvikCrossAdsInterstitial*>(eng::Director::runningScene());
    }
    int runLanguage = 1;
    eng::Node* below = nullptr;
    NuvikCrossAdsInterstitial* promo = nullptr;
    int calls = 0;
    eng::Node* sender = nullptr;
};

// The promotion goes on top of the scene stack, so the scene below is kept and the callback has to
// wait until the promotion closes.
TEST_F(InterstitialTest, EnglishPromotionIsPushedOverTheRunningScene) {
    show();
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(eng::Director::sceneStackSize(), 2);
    EXPECT_FLOAT_EQ(promo->position().y, 0);
    ASSERT_EQ(promo->childCount(), 2);
    EXPECT_EQ(pictureOf(promo->children()[0]), "unit_exit_ads_en_ads.png");
    EXPECT_EQ(pictureOf(promo->installButton->normalImage()), "EN_ButtonInstall.png");
    EXPECT_FLOAT_EQ(promo->installButton->position().x, 512);
    EXPECT_FLOAT_EQ(promo->closeButton->position().x, 1024 - 60);
    EXPECT_FLOAT_EQ(promo->closeButton->position().y, 768 - 40);
    // Phone, fixed height: the picture fills the height.
    EXPECT_FLOAT_EQ(promo->children()[0]->scaleX(), 768.0f / 150);
    // One sprite of the unit and so one report, where the dialog makes three.
    EXPECT_EQ(countOf(PromoHarness::httpUrls(), viewUrl(42)), 1);
}

TEST_F(InterstitialTest, AGermanRunShowsTheGermanInstallButtonAndTheEnglishUnit) {
    runLanguage = 6;
    show();
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(pictureOf(promo->children()[0]), "unit_exit_ads_en_ads.png");
    // The path is checked rather than the base name, which the Indonesian button shares.
    const std::string file = dynamic_cast<eng::Sprite*>(promo->installButton->normalImage())->file();
    EXPECT_NE(file.find("internal/de/ExitDialog/ButtonInstall.png"), std::string::npos) << file;
}

TEST_F(InterstitialTest, InstallOpensTheUnitThenClosesAndRunsTheCallbackOnce) {
    show();
    ASSERT_NE(promo, nullptr);
    eng::EventStream::clearRecorded();
    h->tap(centre(promo->installButton));
    EXPECT_EQ(PromoHarness::openedUrls(), std::vector<std::string>{clickUrl(42)});
    // The callback has already run when the tap returns, before the scene below is back.
    EXPECT_EQ(calls, 1);
    h->run(0.2);
    EXPECT_EQ(eng::Director::runningScene(), below);
    EXPECT_EQ(eng::Director::sceneStackSize(), 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(InterstitialTest, BackKeyClosesLikeTheCloseButtonAndOnlyOnce) {
    show();
    ASSERT_NE(promo, nullptr);
    eng::EventStream::clearRecorded();
    // Back key and close in the same frame: one pop, one callback.
    eng::EventDispatcher::queueKey(eng::kKeyBack, true);
    eng::EventDispatcher::queueKey(eng::kKeyBack, false);
    // The tap comes while the back key is still queued, so both requests to close meet the same
    // promotion. A second pop would take away the scene below as well, which the checks after it
    // would show.
    h->tap(centre(promo->closeButton));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(PromoHarness::openedUrls().empty());
    h->run(0.2);
    EXPECT_EQ(eng::Director::runningScene(), below);
    EXPECT_FALSE(eng::Director::hasEnded());
    // Here the sender is the promotion itself. Only the two addresses are compared, as the
    // promotion has left the stack by now.
    EXPECT_EQ(sender, promo);
}

// The scale is view height / picture height, or width / width when fillWidth is set: 768 / 256 = 3
// against 1024 / 512 = 2. A picture without size gives 1 instead of a division by zero.
TEST(InterstitialScale, FillsTheHeightOnAPhoneAndTheWidthOnATablet) {
    struct Case {
        eng::Size view, picture;
        bool fillWidth;
        float scale;
    } cases[] = {
        {{1280, 768}, {1024, 768}, false, 1.0f}, {{1280, 768}, {1024, 768}, true, 1.25f},
        {{1024, 768}, {512, 256}, false, 3.0f},  {{1024, 768}, {512, 256}, true, 2.0f},
        {{1024, 768}, {0, 0}, true, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(NuvikCrossAdsInterstitial::pictureScale(c.view, c.picture, c.fillWidth), c.scale);
}

// The view's policy selects the axis: under ExactFit the width decides, 1024 / 512 = 2, where
// filling the height would give 768 / 256 = 3. The policy is set before the promotion is built,
// which reads it then.
TEST_F(PromoTest, ExactFitViewFillsTheWidth) {
    start({1280, 768});
    eng::View::setDesignResolution({1024, 768}, eng::View::Policy::ExactFit);
    h->putPicture("exit_ads_id", testpng::make(512, 256, {1, 1, 1}, {2, 2, 2}));
    h->startEmpty();
    NuvikCrossAdsInterstitial::showInterstitial(NuvikCrossAdsInterstitial::getEmptyCallback());
    h->run(0.5);
    auto* promo = dynamic_cast<NuvikCrossAdsInterstitial*>(eng::Director::runningScene());
    ASSERT_NE(promo, nullptr);
    EXPECT_FLOAT_EQ(promo->children()[0]->scaleX(), 2.0f);
}

}  // namespace

namespace {

TEST_F(PromoTest, BuiltInTargetsAreTheMoreAppsPageAndTheFarewellScene) {
    start();
    NuvikCrossAdsTargets::reset();
    eng::Layer* layer = h->startEmpty();
    NuvikCrossAdsSide::add(layer, NuvikCrossAdsSide::LEFT, 0);
    h->run(0.5);
    h->tap(centre(sideOf(layer).tab));
    h->run(0.5);
    EXPECT_EQ(eng::Director::runningScene()->name(), "SceneMore");

    layer = h->startEmpty();
    // The overload that takes picture names, so that the caller does not have to build the panel
    // and the button.
    NuvikCrossAdsDialog::showExitAds(layer, "PanelExit.png", "ButtonClose1.png", nullptr, 0);
    h->run(1.0);
    Dialog d = dialogOf(layer, nullptr);
    ASSERT_NE(d.exit, nullptr);
    h->tap(centre(d.exit));
    h->run(0.5);
    EXPECT_EQ(eng::Director::runningScene()->name(), "SceneBye");
}

}  // namespace

// The tab leads to the catalogue page and the icons to the promotion service: each is offered
// only where its address is configured, and with neither the menu has no panel at all.
TEST_F(PromoTest, ThePanelOffersOnlyWhatIsConfigured) {
    // The first two fields are the configuration, the other three what the menu must show for it.
    // The four rows cover every combination.
    struct Case {
        bool page, service;
        bool panel, tab;
        size_t icons;
    };
    const Case cases[] = {{true, true, true, true, 4},
                          {false, true, true, false, 4},
                          {true, false, true, true, 0},
                          {false, false, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + std::to_string(c.service));
        // Needed before start() from the second pass on, so that the old harness is gone before
        // the new one is built.
        h.reset();
        start();
        icons(4);
        // start() has configured both addresses, so a case takes away what it lacks. This has to
        // happen before the menu is built, because the panel is put together with it.
        if (!c.page) eng::BuildSettings::set("page.more", "");
        if (!c.service) eng::BuildSettings::set("catalogue.base", "");
        SceneMenu* menu = h->start<SceneMenu>(&SceneMenu::scene);
        h->run(1.5);
        Side s = sideOf(menu);
        EXPECT_EQ(s.panel != nullptr, c.panel);
        if (!s.panel) continue;
        // The tab exists even when it is not offered: without a page it is hidden, and the icons
        // keep their places after it in the group.
        ASSERT_NE(s.tab, nullptr);
        EXPECT_EQ(s.tab->isVisible(), c.tab);
        EXPECT_EQ(s.icons.size(), c.icons);
        // A hidden tab must also be left out of the focus targets, or the keys could still reach
        // and press it.
        const std::vector<eng::Node*> t = eng::Director::runningScene()->focus().targets();
        EXPECT_EQ(std::count(t.begin(), t.end(), s.tab), c.tab ? 1 : 0);
    }
}
