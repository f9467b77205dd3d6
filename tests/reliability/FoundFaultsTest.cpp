// Inputs the fuzz targets found to misbehave, kept as cases of the readers they broke.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/headless/Driver.h"
#include "services/SkeletonAtlas.h"

namespace {

TEST(FoundFaultsTest, AtlasNumbersOutOfRangeAreClamped) {
    eng::Log::setEchoToStderr(false);
    const auto atlas = SkeletonAtlas::read(
        "p.png\nsize: 1e30,-1e30\nr\n  xy: 3, 4\n  size: 99999999999, nan\n  orig: -1e38, 5\n",
        "/nonexistent/");
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->pages().size(), 1u);
    EXPECT_EQ(atlas->pages()[0].width, 1 << 30);
    EXPECT_EQ(atlas->pages()[0].height, -(1 << 30));
    ASSERT_EQ(atlas->regions().size(), 1u);
    const SkeletonAtlas::Region& r = atlas->regions()[0];
    EXPECT_EQ(r.width, 1 << 30);
    EXPECT_EQ(r.height, 0);
    EXPECT_EQ(r.originalWidth, -(1 << 30));
    EXPECT_EQ(r.originalHeight, 5);
    EXPECT_EQ(r.rect.origin.x, 3);
    eng::TextureCache::reset();
    eng::Log::setEchoToStderr(true);
}

TEST(FoundFaultsTest, ScriptLinesOfOtherWhiteSpaceAreSkipped) {
    // Such a line survived the trim but held no word; the command name was read from nothing.
    for (const char* line : {"\v", "\f", " \v\f ", "\t\v\r"}) {
        eng::Driver::Command c;
        bool skip = false;
        std::string error;
        EXPECT_TRUE(eng::Driver::parse(line, c, skip, error)) << error;
        EXPECT_TRUE(skip);
    }
    eng::Driver::Command c;
    bool skip = true;
    std::string error;
    ASSERT_TRUE(eng::Driver::parse("\vwait 2", c, skip, error)) << error;
    EXPECT_FALSE(skip);
    EXPECT_EQ(c.op, eng::Driver::Command::Op::Wait);
    EXPECT_EQ(c.seconds, 2);
}

}  // namespace
