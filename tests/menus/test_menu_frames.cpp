// The menu as the window's software renderer shows it: each frame redrawn only in the parts
// that changed since the last must look exactly like the frame drawn whole, through the
// opening, the idle animations and the exit panel sliding in over the dim cover, 1:1 and
// scaled with bars.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneHarness.h"
#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/sdl/SoftwareFrame.h"
#include "menus/SceneMenu.h"

namespace {

int differing(const eng::SoftwareFrame& a, const eng::SoftwareFrame& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(MenuFrames, RedrawnInPartsTheyEqualWholeFrames) {
    const double scale = 900.0 / 768.0;
    const eng::PixelMapping mappings[] = {
        {1024, 768, eng::Rect(0, 0, 1024, 768), 1, 1},
        {1300, 900, eng::Rect(50, 0, 1200, 900), float(scale), float(scale)},
    };
    for (const eng::PixelMapping& m : mappings) {
        SCOPED_TRACE(std::to_string(m.width) + "x" + std::to_string(m.height));
        SceneHarness h("menu_frames");
        h.start<SceneMenu>(&SceneMenu::scene);
        eng::SoftwareFrame inParts(m.width, m.height), whole(m.width, m.height);
        ASSERT_TRUE(inParts.ok());
        eng::DrawList shown, list;
        std::vector<SDL_Rect> parts;
        int frames = 0, drawnInParts = 0, compared = 0;
        for (int i = 0; i < 420; ++i) {
            if (i == 300) h.backKey();  // the exit panel comes down over the dim cover
            h.frames(1);
            list.clear();
            eng::Director::buildDrawList(list);
            ++frames;
            if (i > 0 && inParts.renderer().damage(shown, list, m, parts)) {
                inParts.drawParts(list, m, parts);
                ++drawnInParts;
            } else {
                inParts.draw(list, m);
            }
            shown = list;
            if (i % 5 != 0 && i != 301) continue;
            whole.draw(list, m);
            ++compared;
            ASSERT_EQ(differing(inParts, whole), 0) << "frame " << i;
        }
        // Most frames change only a part: the title's drift and the two breathing buttons.
        EXPECT_GT(drawnInParts, frames / 2);
        EXPECT_GT(compared, 80);
    }
}

}  // namespace
