// The settings page on the headless backend: layout and captions, the five links, home and the
// back key.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ParentsSupport.h"
#include "SceneHarness.h"
#include "ServicePages.h"
#include "app/GlobalVar.h"
#include "engine/core/ButtonGroup.h"
#include "engine/core/Director.h"
#include "engine/core/ImageButton.h"
#include "engine/core/KeyCode.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "menus/SceneMenu.h"
#include "menus/SceneSettings.h"

using eng::Vec2;

namespace {

// Runs the settings scene in a fresh harness for each run and compares its nodes and the recorded
// events with expected values. A run goes in a fixed order: the harness is built, addresses or the
// language are set, the scene starts, the clock is moved, and then nodes and events are read. The
// settings have to come before the start, as the page's links and captions depend on them. Tests
// with several runs drop the old harness before building the next, because assigning over it would
// destroy the old one after the new one was set up.
class SettingsTest : public testing::Test {
  protected:
    SceneSettings* startSettings() {
        h.reset();
        h = std::make_unique<SceneHarness>("settings");
        if (withPages) servicepages::configureAll();
        return page = h->start<SceneSettings>(&SceneSettings::scene);
    }
    std::unique_ptr<SceneHarness> h;
    // Not owned here. It belongs to the run that made it, so each rebuild of h must be followed by
    // a new assignment before the page is read again.
    SceneSettings* page = nullptr;
    // Read by startSettings just before the scene starts, so a change takes effect at the next
    // start and not on a page already built.
    bool withPages = true;  // every link's address configured
};

// Looks through the direct children alone and returns the first label. A null image and an image
// without a label both give null, so callers assert on the result before reading it.
const eng::Label* captionOn(const eng::Node* image) {
    if (!image) return nullptr;
    for (const eng::Node* c : image->children())
        if (auto* l = dynamic_cast<const eng::Label*>(c)) return l;
    return nullptr;
}

// The clock is not moved between the start and the checks, so the parts are seen at the beginning
// of the opening, still at scale 0.
TEST_F(SettingsTest, BuildsThePageWithCaptionedLinks) {
    startSettings();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tag(), 1);
    const auto host = SceneHarness::events("host");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0]["method"], "logScreen");
    EXPECT_EQ(host[0]["args"], eng::Json::array({"SceneSettings"}));

    EXPECT_EQ(pictureOf(page->backdrop), "BackdropPilihBenua.png");
    EXPECT_EQ(page->backdrop->position(), Vec2(512, 384));
    EXPECT_EQ(pictureOf(page->title), "TitleSettings.png");
    EXPECT_EQ(page->title->position(), Vec2(720, 550));
    // Title, panel and links begin flat and are grown by the opening; their final scales are
    // checked in the test of the opening.
    EXPECT_EQ(page->title->scaleX(), 0);
    EXPECT_EQ(pictureOf(page->panel), "PanelSettings.png");
    EXPECT_EQ(page->panel->position(), Vec2(292, 394));
    EXPECT_EQ(page->panel->scaleX(), 0);
    // The opening has already put home in its place.
    EXPECT_EQ(page->buttonHome->position(), Vec2(70, 700));
    EXPECT_EQ(buttonPicture(page->buttonHome), "ButtonHome1.png");
    EXPECT_TRUE(page->frozen);

    struct Link {
        eng::ImageButton* button;
        const char* picture;
        Vec2 at;
        const char* caption;
    };
    // The column shares x = 100, but its rows are not evenly spaced: the steps down are 90, 92, 93
    // and 91. A layout computed from one spacing would fail here.
    const std::vector<Link> links = {
        {page->buttonRate, "ButtonRate1.png", {100, 577}, "Beri Nilai"},
        {page->buttonMore, "ButtonMore1.png", {100, 487}, "Aplikasi Lain"},
        {page->buttonMail, "ButtonMail1.png", {100, 395}, "Hubungi Kami"},
        {page->buttonFacebook, "ButtonFacebook1.png", {100, 302}, "Facebook Kami"},
        {page->buttonTwitter, "ButtonTwitter1.png", {100, 211}, "Twitter Kami"},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.caption);
        EXPECT_EQ(buttonPicture(l.button), l.picture);
        EXPECT_EQ(l.button->position(), l.at);
        EXPECT_EQ(l.button->scaleX(), 0);
        // The caption is on every look of the button, 35 below the picture's centre.
        for (const eng::Node* look :
             {l.button->normalImage(), l.button->pressedImage(), l.button->disabledImage()}) {
            const eng::Label* label = captionOn(look);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), l.caption);
            EXPECT_FLOAT_EQ(label->outlineWidth(), 2);
            EXPECT_EQ(label->outlineColor(), (eng::Color4B{0, 0, 0, 255}));
            EXPECT_NE(label->fontFile().find("fonts/Dimbo.ttf"), std::string::npos);
            EXPECT_FLOAT_EQ(label->fontSize(), 20);
        }
        // Placed in the picture's own space (the button is still at scale 0 here).
        const eng::Node* image = l.button->normalImage();
        const eng::Label* shown = captionOn(image);
        // A child's position counts from its parent's lower left corner, so taking off half the
        // picture's size gives the offset from its centre. On a picture of 100 by 80, a label at
        // (50, 5) gives (0, -35).
        const Vec2 below =
            shown->position() - Vec2(image->contentSize().width / 2, image->contentSize().height / 2);
        EXPECT_NEAR(below.x, 0, 0.5);
        EXPECT_NEAR(below.y, -35, 0.5);
        // With the anchor in the middle, the position is the label's own centre, so the offset
        // above runs from centre to centre.
        EXPECT_EQ(shown->anchor(), Vec2(0.5f, 0.5f));
    }
    // The exact count also guards the indexing in the loop below, which reads six children.
    ASSERT_EQ(page->menu->children().size(), 6u);
    const std::vector<eng::Node*> order = {page->buttonHome, page->buttonRate,     page->buttonMore,
                                           page->buttonMail, page->buttonFacebook, page->buttonTwitter};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(page->menu->children()[i], order[i]);
    EXPECT_EQ(page->menu->localZOrder(), 1);
}

// The captions are words of the run's language: Indonesian in the Indonesian game, English in the
// English one (the word catalogues of the built tree).
TEST_F(SettingsTest, CaptionsFollowTheLanguage) {
    struct Case {
        int language;
        std::vector<std::string> captions;  // rate, more, mail, facebook, twitter
    };
    const Case cases[] = {
        {0, {"Beri Nilai", "Aplikasi Lain", "Hubungi Kami", "Facebook Kami", "Twitter Kami"}},
        {1, {"Rate Us", "More Apps", "Contact Us", "Our Facebook", "Our Twitter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Not done through startSettings: the language has to be set after the harness is built
        // and before the scene starts. No address is configured here, so the captions must exist
        // on links that are not drawn, too.
        h.reset();
        h = std::make_unique<SceneHarness>("settings");
        GlobalVar::language = c.language;
        page = h->start<SceneSettings>(&SceneSettings::scene);
        ASSERT_NE(page, nullptr);
        // Same order as the captions in Case, since both are read with one index.
        const eng::ImageButton* buttons[] = {page->buttonRate, page->buttonMore, page->buttonMail,
                                             page->buttonFacebook, page->buttonTwitter};
        for (size_t i = 0; i < 5; ++i) {
            const eng::Label* label = captionOn(buttons[i]->normalImage());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), c.captions[i]);
        }
    }
}

TEST_F(SettingsTest, OpeningGrowsThePartsAndStartsTheMainTheme) {
    startSettings();
    // The whole list is compared, so a second start of the theme or another sound during the start
    // would fail as well.
    EXPECT_EQ(SceneHarness::played(true), std::vector<std::string>{"sfx/theme.ogg"});
    h->until(0.2);
    EXPECT_EQ(page->buttonMail->scaleX(), 0) << "the first link waits 0.26 s";
    h->until(1.05);
    // The two times bracket the end of the opening at 1.1 s: still frozen 0.05 s before it, free
    // 0.05 s after it.
    EXPECT_TRUE(page->frozen);
    h->until(1.15);
    EXPECT_FALSE(page->frozen);
    // The panel is checked apart from the loop below because it settles at 0.9, not at full size.
    EXPECT_NEAR(page->panel->scaleX(), 0.9, 1e-4);
    for (eng::Node* n :
         {static_cast<eng::Node*>(page->title), static_cast<eng::Node*>(page->buttonRate),
          static_cast<eng::Node*>(page->buttonMore), static_cast<eng::Node*>(page->buttonMail),
          static_cast<eng::Node*>(page->buttonFacebook), static_cast<eng::Node*>(page->buttonTwitter)})
        EXPECT_NEAR(n->scaleX(), 1.0, 1e-4);
}

// Each link is on the page only when its address is configured: with one address given, that
// link alone is drawn and takes the focus (home is there always, but never first); with none,
// home alone, and a first key shows no focus at all.
TEST_F(SettingsTest, EachLinkIsOfferedOnlyWithItsAddress) {
    struct Case {
        const char* setting;  // nullptr: none configured
        // A pointer to member, because the table is written before any page exists; each run
        // applies it to its own page.
        eng::ImageButton* SceneSettings::*shown;
    };
    const Case cases[] = {{nullptr, nullptr},
                          {"store.prefix", &SceneSettings::buttonRate},
                          {"page.more", &SceneSettings::buttonMore},
                          {"mail.address", &SceneSettings::buttonMail},
                          {"page.facebook", &SceneSettings::buttonFacebook},
                          {"page.twitter", &SceneSettings::buttonTwitter}};
    withPages = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        // The addresses of earlier cases must be gone by now, as each case expects the links of
        // the others to be hidden.
        h.reset();
        h = std::make_unique<SceneHarness>("settings");
        // What counts is that an address is present, so one value serves every setting, the mail
        // address included.
        if (c.setting) eng::BuildSettings::set(c.setting, "https://example.test/x");
        page = h->start<SceneSettings>(&SceneSettings::scene);
        h->until(2.0);
        // For page.more the comparison is true for buttonMore and false for the other four. The
        // null member of the first case equals none of them, so all five must be hidden.
        for (eng::ImageButton* SceneSettings::*b :
             {&SceneSettings::buttonRate, &SceneSettings::buttonMore, &SceneSettings::buttonMail,
              &SceneSettings::buttonFacebook, &SceneSettings::buttonTwitter})
            EXPECT_EQ((page->*b)->isVisible(), b == c.shown);
        eng::FocusManager& focus = eng::Director::runningScene()->focus();
        std::vector<eng::Node*> want{page->buttonHome};
        if (c.shown) want.push_back(page->*c.shown);
        std::vector<eng::Node*> got = focus.targets();
        // Compared as sets, so the order in which the focus manager lists its targets is left
        // open.
        EXPECT_EQ(std::set<eng::Node*>(got.begin(), got.end()), std::set<eng::Node*>(want.begin(), want.end()));
        // The first key may only place the focus. If it also pressed the focused button, the page
        // could be left, which the last check would notice.
        h->key(eng::kKeyEnter);
        EXPECT_EQ(focus.focused(), c.shown ? static_cast<eng::Node*>(page->*c.shown) : nullptr);
        EXPECT_EQ(SceneHarness::layer<SceneSettings>(), page) << "a key press left the page";
    }
}

// Each link sounds first, then asks the host (or opens the page); the page stays. Pressed during
// the opening too (the links are grown by 0.8 s, the opening ends at 1.1 s).
TEST_F(SettingsTest, EveryLinkSoundsCallsItsHostFunctionAndStays) {
    struct Link {
        eng::ImageButton* SceneSettings::*button;
        const char* kind;  // "host" or "url"
        // The method name for a "host" link, the whole address for a "url" link.
        std::string expect;
    };
    for (double at : {0.9, 2.0}) {
        startSettings();
        // Filled after startSettings, because the two page addresses are read from the settings it
        // has just configured.
        const std::vector<Link> links = {
            {&SceneSettings::buttonRate, "host", "showRate"},
            {&SceneSettings::buttonMore, "host", "showMore"},
            {&SceneSettings::buttonMail, "host", "showMail"},
            {&SceneSettings::buttonFacebook, "url", eng::BuildSettings::get("page.facebook")},
            {&SceneSettings::buttonTwitter, "url", eng::BuildSettings::get("page.twitter")},
        };
        h->until(at);
        for (const Link& l : links) {
            SCOPED_TRACE(l.expect + " at " + std::to_string(at));
            // The same page serves all five links, so events of the previous tap would otherwise
            // be counted for this one.
            SceneHarness::clearEvents();
            h->tap(centre(page->*l.button));
            // The unfiltered stream is needed: the order of a sound and a host or url event shows
            // only in their shared indices.
            const auto all = eng::EventStream::recorded();
            // -1 means not seen. soundAt keeps the first touch sound and callAt the last matching
            // call, which is the only one once calls is 1.
            int soundAt = -1, callAt = -1;
            int calls = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                const eng::Json& e = all[i];
                if (e["ev"] == "sound" && e.value("op", "") == "play" &&
                    e.value("path", "") == "sfx/touch.ogg")
                    soundAt = soundAt < 0 ? int(i) : soundAt;
                const bool call = std::string(l.kind) == "host"
                                      ? e["ev"] == "host" && e.value("method", "") == l.expect
                                      : e["ev"] == "url" && e.value("url", "") == l.expect;
                if (call) {
                    ++calls;
                    callAt = int(i);
                }
            }
            EXPECT_EQ(calls, 1);
            // Needed beside the order check: a missing sound leaves -1, which is less than any
            // index and would pass as "first". With the sound at 0 and the call at 1, both checks
            // hold.
            EXPECT_GE(soundAt, 0);
            EXPECT_LT(soundAt, callAt) << "the touch sound comes first";
            EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);
            EXPECT_TRUE(sceneChanges().empty());
            EXPECT_EQ(SceneHarness::layer<SceneSettings>(), page);
        }
    }
}

TEST_F(SettingsTest, HomeAndTheBackKeyReturnToTheMenuWithTheThemeStillPlaying) {
    for (bool key : {false, true}) {
        // 0.05 s lies within the opening, while the page is still frozen, so both ways out must
        // work then as well as on the settled page.
        for (double at : {0.05, 2.0}) {
            SCOPED_TRACE(std::string(key ? "back key" : "home button") + " at " + std::to_string(at));
            startSettings();
            h->until(at);
            SceneHarness::clearEvents();
            if (key)
                h->backKey();
            else
                h->tap(centre(page->buttonHome));
            const auto changes = sceneChanges();
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].name, "SceneMenu");
            EXPECT_EQ(changes[0].transition, "slide-in-bottom");
            EXPECT_DOUBLE_EQ(changes[0].duration, 0.75);
            EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);
            // Longer than the 0.75 s slide, so the transition is over when the menu is looked up.
            h->advance(1.0);
            ASSERT_NE(SceneHarness::layer<SceneMenu>(), nullptr);
            EXPECT_TRUE(NuvikAudio::isBackgroundMusicPlaying());
            // The theme playing now does not prove that it never paused for a restart, so the
            // sounds since the press are searched for a music stop. An event without a music field
            // counts as an effect and passes.
            for (const eng::Json& e : SceneHarness::events("sound"))
                EXPECT_FALSE(e.value("music", false) && e.value("op", "") == "stop") << e.dump();
        }
    }
}

}  // namespace
