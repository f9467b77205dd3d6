// The more-apps page leaves once for the menu whichever comes first: its exit marker or the
// scene change that opens it. With the marker in the very first address the page leaves during
// its own set-up, before the change that opens it has been carried out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageServer.h"
#include "RunningMore.h"
#include "SceneHarness.h"
#include "engine/platform/ScriptedWebView.h"
#include "menus/SceneMenu.h"
#include "menus/SceneMore.h"

namespace {

// Set as page.exit_marker for each case and also the tail of the closing address, so that loading
// that address asks the page to leave.
const char* kMarker = "kipra:exit";

// Scene names in the order they were recorded, with "" for an event that has no name. The test
// uses it both for the last scene entered and for how often the menu was.
std::vector<std::string> sceneNames() {
    std::vector<std::string> out;
    for (const eng::Json& e : eng::EventStream::recorded("scene")) out.push_back(e.value("name", ""));
    return out;
}

// Runs each order of marker and opening in a fresh harness, then applies the same checks to all:
// the menu is running, the page is gone, and the menu was entered exactly once.
TEST(MoreExit, ThePageLeavesOnceWhicheverComesFirstMarkerOrOpening) {
    PageServer server;
    server.route("/more/", {"<html><body><a href='/app/1'>app</a></body></html>"});
    const std::string closing = "nuvik-more://close/" + std::string(kMarker);
    enum class How { MarkerFirstWithFade, MarkerFirstWithoutTransition, OpeningFirst, OnAReload };
    struct Case {
        const char* what;
        How how;
    };
    const Case cases[] = {
        {"the first address holds the marker, opened with a fade", How::MarkerFirstWithFade},
        {"the first address holds the marker, opened at once", How::MarkerFirstWithoutTransition},
        {"the marker comes after the opening was asked for", How::OpeningFirst},
        {"a followed link reloads into a page whose first address closes", How::OnAReload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneHarness h("more_exit");
        eng::BuildSettings::set("page.exit_marker", kMarker);
        // The first two cases open straight on the closing address. The other two open on the
        // served page and meet the marker later.
        eng::BuildSettings::set(
            "page.more", c.how == How::MarkerFirstWithFade || c.how == How::MarkerFirstWithoutTransition
                             ? closing
                             : server.url("/more/"));
        ASSERT_NE(h.start<SceneMenu>(&SceneMenu::scene), nullptr);
        h.until(1.5);
        // Drops the events of the menu's own start, otherwise its first entry would be counted as
        // a second leave below.
        SceneHarness::clearEvents();
        switch (c.how) {
            case How::MarkerFirstWithFade:
                eng::Director::replaceScene(SceneMore::scene(), eng::Transition::fade(0.25f));
                break;
            case How::MarkerFirstWithoutTransition:
                eng::Director::replaceScene(SceneMore::scene(), eng::Transition::none());
                break;
            case How::OpeningFirst: {
                // With the answer held back the served page cannot finish loading, so the marker
                // arrives while the opening is still pending.
                server.holdAnswers("/more/");
                eng::Director::replaceScene(SceneMore::scene(), eng::Transition::fade(0.25f));
                // Before the frame that carries the change out.
                eng::ScriptedWebView* view = eng::ScriptedWebView::newest();
                ASSERT_NE(view, nullptr);
                // The view refuses the closing address: it is a signal to the page, not somewhere
                // to go.
                EXPECT_FALSE(view->navigate(closing));
                break;
            }
            case How::OnAReload: {
                eng::Director::replaceScene(SceneMore::scene(), eng::Transition::none());
                // One frame carries the change out, so that the page is the running scene before
                // it is looked up.
                h.frames(1);
                SceneMore* page = runningMore();
                ASSERT_NE(page, nullptr);
                page->pageLoaded = true;  // the catalogue is on screen
                // Changed only now, so the page opened normally and the reload set off by the link
                // is what meets the closing address.
                eng::BuildSettings::set("page.more", closing);
                SceneHarness::clearEvents();
                // The followed link itself is allowed; the leave has to come from the reload.
                EXPECT_TRUE(page->onPageNavigate(*page->pageView, server.url("/app/1")));
                break;
            }
        }
        // Longer than the 0.25 fade, so a second leave still on its way would show up in the
        // counts.
        h.advance(1.0);
        EXPECT_NE(SceneHarness::layer<SceneMenu>(), nullptr) << "the menu runs again";
        EXPECT_EQ(runningMore(), nullptr);
        const std::vector<std::string> names = sceneNames();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "SceneMenu");
        EXPECT_EQ(std::count(names.begin(), names.end(), "SceneMenu"), 1) << "one leave";
        EXPECT_EQ(SceneHarness::timesHeard("touch"), 1);
        // Lifts the hold of the OpeningFirst case, so that the server shared by all cases answers
        // the next one.
        server.releaseAnswers();
    }
}

}  // namespace
