// The services' calls into the host, against the recording Java host in an embedded VM (one
// VM per process, so this is a test program of its own).
#include <cstdio>

#include "../bridge/Recorder.h"
#include "BuildPaths.h"
#include "PngFixture.h"
#include "ServicesFixture.h"
#include "app/HostBridge.h"
#include "engine/core/Sprite.h"
#include "services/NuvikAudio.h"

namespace {

class ServicesHostTest : public ServicesFixture {
  protected:
    // Clearing the recorder keeps calls and answers of an earlier test out of this one.
    void SetUp() override {
        ServicesFixture::SetUp();
        rec::clear();
        R = root + "/R/";
        NuvikRes::respath = R;
    }
    std::string R;
};

TEST_F(ServicesHostTest, ResolutionFolderFollowsTheCapabilityCodeAskedEveryTime) {
    // The same two pictures exist in both folders, so the loaded path shows which folder was
    // chosen.
    for (const char* folder : {"sd_res/", "hd_res/"}) {
        ASSERT_TRUE(writePng(R + folder + "gfx/a.png", 4, 4));
        ASSERT_TRUE(writePng(R + folder + "internal/p.png", 4, 4));
    }
    NuvikRes::USING_DOUBLE_RESOURCES = true;
    struct Case {
        const char* code;
        std::string folder;
    };
    // Code "1" selects sd_res/, while "0" and "2" select hd_res/. The last row returns to "1", so
    // an answer remembered from an earlier row would fail.
    const Case cases[] = {{"1", "sd_res/"}, {"0", "hd_res/"}, {"2", "hd_res/"}, {"1", "sd_res/"}};
    for (const auto& c : cases) {
        rec::answer("CreativeWrapper.getDeviceCapabilityCode", c.code);
        // Empties the record, so the count below covers just the two sprites of this row.
        rec::take();
        eng::Sprite* a = NuvikRes::createSprite("a.png", false);
        eng::Sprite* p = NuvikRes::createSprite("internal/p.png", true);
        ASSERT_NE(a, nullptr) << c.code;
        ASSERT_NE(p, nullptr) << c.code;
        EXPECT_EQ(a->file(), R + c.folder + "gfx/a.png") << c.code;
        EXPECT_EQ(p->file(), R + c.folder + "internal/p.png") << c.code;
        EXPECT_EQ(rec::take().size(), 2u) << c.code;  // one question per path built
    }
    // Without double resources the host is not asked.
    NuvikRes::USING_DOUBLE_RESOURCES = false;
    // Drops earlier calls, so the empty record below speaks for the next sprite alone.
    rec::take();
    ASSERT_TRUE(writePng(R + "gfx/a.png", 4, 4));
    NuvikRes::createSprite("a.png", false);
    EXPECT_TRUE(rec::take().empty());
}

TEST_F(ServicesHostTest, DurationComesFromTheHost) {
    // The host answers in text: "1.25" has to arrive as the float 1.25. The name is sent with
    // ".ogg" added.
    rec::answer("CreativeWrapper.getSoundDuration", "1.25");
    EXPECT_FLOAT_EQ(NuvikAudio::getDuration("sfx/bendera/1/2/3"), 1.25f);
    const auto calls = rec::take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("getSoundDuration"), std::string::npos);
    EXPECT_NE(calls[0].find("sfx/bendera/1/2/3.ogg"), std::string::npos);
    EXPECT_EQ(calls[0].find(R), std::string::npos);  // no resource root in front
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::Log::setEchoToStderr(false);
    // The VM must run before the tests, since they call into it. If it does not start, the program
    // returns 1 without running a test. With -Xrs the VM makes less use of operating system
    // signals.
    if (!startJvmHost(buildpaths::hostTestJar, {"-Xrs"})) {
        std::fprintf(stderr, "no Java VM\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
