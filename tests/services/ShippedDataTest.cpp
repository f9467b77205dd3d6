// The services on the data files the asset build ships: the store's key files and the
// disguised resource archive.
#include <thread>

#include "BuildPaths.h"
#include "ServicesFixture.h"

namespace {

class ShippedDataTest : public ServicesFixture {
  protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // Skipping in SetUp also skips the test body, so a tree without built assets counts as
        // skipped, not failed.
        if (!fs::exists(std::string(buildpaths::assetDir) + "/internal/data/aadt.nuvik"))
            GTEST_SKIP() << "asset tree not built";
        eng::Files::setAssetRoot(buildpaths::assetDir);
    }
};

TEST_F(ShippedDataTest, KeyFilesGiveTheSuperKey) {
    NuvikUserData::init();
    EXPECT_EQ(NuvikUserData::_raw.size(), 103u);
    // A key equal to the fallback would mean that the shipped key files had not been used.
    EXPECT_NE(NuvikUserData::_raw, eng::BuildSettings::get("userdata.fallback_key"));
    NuvikUserData::SaveStringData("resourcespath", writable + "Resources/");
    EXPECT_EQ(NuvikUserData::LoadStringData("resourcespath", ""), writable + "Resources/");
}

TEST_F(ShippedDataTest, ResourceArchiveUnpacks) {
    NuvikUserData::init();
    NuvikRes::unzipResources();
    // Unpacking is polled until done, for at most 6000 waits of 5 ms, about 30 seconds; the
    // assertion after the loop tells a timeout from success.
    for (int i = 0; i < 6000 && !NuvikRes::getUnzIsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(NuvikRes::getUnzIsDone());
    EXPECT_GT(NuvikRes::unzTotal, 0);
    EXPECT_EQ(NuvikRes::getUnzipProgress(), "(done)");
    EXPECT_TRUE(fs::is_directory(writable + "Resources"));
    // The archive's working copy must be gone once unpacking is done.
    EXPECT_FALSE(fs::exists(writable + "dat.zip"));
}

}  // namespace
