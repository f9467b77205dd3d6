// Pictures whose header names more pixels than the game can hold: asset pictures over 4096 on a
// side and unit pictures over 2048 are refused before a byte of pixels is allocated, decoded
// pictures count against the texture budget, and a failed allocation is a failed load.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AddressLimit.h"
#include "HugePng.h"
#include "PromoServiceTest.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PngHeader.h"
#include "engine/core/Ref.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "engine/core/TextureBudget.h"

namespace {

namespace fs = std::filesystem;

// The texture budget is one static count for the whole process, so a test compares it with a
// reading taken beforehand or sets its limit relative to inUse(). The picture folder is emptied
// and made anew for each test.
class PictureBoundsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kb_picture_bounds_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::Log::setEchoToStderr(false);
        eng::Log::clear();
        eng::TextureBudget::reset();
    }
    void TearDown() override {
        // Pooled textures go first, so that they give their bytes back before the budget is reset
        // and not after it.
        eng::AutoreleasePool::drain();
        eng::TextureBudget::reset();
        fs::remove_all(dir);
    }
    std::string picture(uint32_t w, uint32_t h) {
        const std::string path = (dir / (std::to_string(w) + "x" + std::to_string(h) + ".png")).string();
        if (!fs::exists(path)) hugepng::write(path, w, h);
        return path;
    }
    fs::path dir;
};

TEST_F(PictureBoundsTest, TheHeaderProbeReadsTheClaimedSizeOnly) {
    const std::string huge = hugepng::make(16384, 16384);
    // At four bytes a pixel the claimed 16384 x 16384 would decode to 1 GiB.
    EXPECT_LT(huge.size(), 64u * 1024) << "the hostile shape: a small file";
    const eng::PngHeader h = eng::PngHeader::readBytes(huge.data(), huge.size());
    EXPECT_TRUE(h.ok);
    EXPECT_EQ(h.width, 16384u);
    EXPECT_EQ(h.height, 16384u);
    EXPECT_FALSE(h.fits(4096));
    EXPECT_TRUE(h.fits(16384));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A PNG starts with an 8-byte signature, a 4-byte chunk length and the chunk type at offset
    // 12; width and height fill offsets 16 to 23. So 23 bytes lack the last byte of the height,
    // and the last two rows replace bytes without moving those behind them.
    const Case refused[] = {
        {"empty", ""},
        {"signature only", huge.substr(0, 8)},
        {"cut in the header", huge.substr(0, 23)},
        {"not a PNG", "GIF89a" + huge.substr(6)},
        {"first chunk not the header", huge.substr(0, 12) + "IDAT" + huge.substr(16)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(eng::PngHeader::readBytes(c.bytes.data(), c.bytes.size()).ok);
    }
    // 33 bytes are the signature (8) and the whole header chunk (4 length, 4 type, 13 data, 4
    // checksum). The temporary string lives until the call has returned, so its pointer is good
    // for the read.
    const eng::PngHeader zero = eng::PngHeader::readBytes(hugepng::make(0, 5).data(), 33);
    EXPECT_TRUE(zero.ok);
    EXPECT_FALSE(zero.fits(4096)) << "a side of 0 is no picture";
}

TEST_F(PictureBoundsTest, AssetPicturesOverFourThousandNinetySixOnASideAreRefused) {
    struct Case {
        uint32_t w, h;
        bool loads;
    };
    // Either side alone decides: 4097 x 8 would need only 131,104 bytes decoded and is refused all
    // the same, while 4096 itself passes.
    const Case cases[] = {
        {1, 1, true},     {4096, 8, true},  {8, 4096, true},
        {4097, 8, false}, {8, 4097, false}, {16384, 16384, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        eng::Log::clear();
        const int64_t before = eng::TextureBudget::inUse();
        eng::Ref<eng::Texture> t = eng::Texture::loadPng(picture(c.w, c.h));
        EXPECT_EQ(bool(t), c.loads);
        if (t) {
            EXPECT_EQ(t->width(), int(c.w));
            EXPECT_EQ(t->height(), int(c.h));
            EXPECT_EQ(eng::TextureBudget::inUse() - before, int64_t(c.w) * c.h * 4);
        } else {
            EXPECT_EQ(eng::TextureBudget::inUse(), before);
            EXPECT_TRUE(eng::Log::contains("larger than")) << "one line says why";
        }
        // The pool holds a reference of its own, so the bytes come back only after the Ref is
        // reset and the pool is drained as well.
        t.reset();
        eng::AutoreleasePool::drain();
        EXPECT_EQ(eng::TextureBudget::inUse(), before) << "a freed texture gives its bytes back";
    }
}

TEST_F(PictureBoundsTest, DecodedPicturesStayWithinTheTextureBudget) {
    const int64_t one = 256 * 256 * 4;
    eng::TextureBudget::setLimit(eng::TextureBudget::inUse() + 3 * one + 16 * 16 * 4);
    std::vector<eng::Ref<eng::Texture>> held;
    for (int i = 0; i < 3; ++i) {
        held.emplace_back(eng::Texture::loadPng(picture(256, 256)));
        ASSERT_TRUE(held.back()) << i;
    }
    eng::AutoreleasePool::drain();
    EXPECT_EQ(eng::Texture::loadPng(picture(256, 256)), nullptr) << "a fourth would pass the budget";
    EXPECT_TRUE(eng::Log::contains("texture budget"));
    EXPECT_NE(eng::Texture::loadPng(picture(16, 16)), nullptr) << "nor is it taken for the rest of the run";
    eng::AutoreleasePool::drain();
    held.pop_back();
    EXPECT_NE(eng::Texture::loadPng(picture(256, 256)), nullptr) << "freed bytes can be used again";
}

// The address space of a child is cut to a little more than it uses, so that the pixels of a
// picture within every limit cannot be had: the load fails, the child goes on.
TEST_F(PictureBoundsTest, AnAllocationFailureIsAFailedLoad) {
#ifdef KB_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "the sanitizers reserve address space a limit would take away";
#else
    const std::string path = picture(4096, 4096);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        capAddressSpace(16 << 20);
        // Whatever happens, the child ends here and never runs the rest of the suite.
        try {
            const int64_t before = eng::TextureBudget::inUse();
            eng::Texture* t = eng::Texture::loadPng(path);
            if (t) ::_exit(3);
            // The bytes it reserved in the budget before the allocation failed come back.
            ::_exit(eng::TextureBudget::inUse() == before ? 0 : 5);
        } catch (...) {
            ::_exit(4);  // the failure escaped the loader
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// A picture path that names a folder, or a file far larger than the picture its header names:
// refused from the file's size and header, before anything is read or allocated for it, with a
// line naming the file and why. In a child whose address space is cut to 64 MiB over what it
// uses, so that reading the file whole would fail instead of taking the machine's memory.
TEST_F(PictureBoundsTest, PictureFilesAreSizedBeforeTheyAreRead) {
    struct Case {
        const char* what;
        std::string path;
        const char* why;
    };
    const std::string folder = (dir / "folder.png").string();
    fs::create_directories(folder);
    const std::string padded = (dir / "padded.png").string();
    {
        std::ofstream(padded, std::ios::binary) << hugepng::make(8, 8);
    }
    fs::resize_file(padded, uint64_t(1) << 30);  // sparse: a gigabyte of nothing after the picture
    const std::string foreign = (dir / "foreign.png").string();
    {
        std::ofstream(foreign, std::ios::binary) << "GIF89a, not a picture of ours";
    }
    const Case cases[] = {
        {"a folder", folder, "a folder"},
        {"a gigabyte after an 8x8 header", padded, "too large"},
        {"not a PNG", foreign, "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
#ifndef KB_NO_ADDRESS_LIMIT
            capAddressSpace(64 << 20);
#endif
            try {
                eng::Log::clear();
                const int64_t before = eng::TextureBudget::inUse();
                eng::Texture* t = eng::Texture::loadPng(c.path);
                if (t) ::_exit(3);
                if (eng::TextureBudget::inUse() != before) ::_exit(5);
                if (eng::Log::lines().size() != 1) ::_exit(6);
                const std::string line = eng::Log::lines()[0];
                ::_exit(line.find(c.path) != std::string::npos && line.find(c.why) != std::string::npos ? 0 : 7);
            } catch (...) {
                ::_exit(4);  // the failure escaped the loader
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3 loaded, 4 threw, 5 budget kept, 6 not one line, 7 line lacks file or why";
    }
}

// Unit pictures come from the network: over 2048 on a side they never take their name, and
// one already on disk from an earlier run is neither counted as loaded nor decoded.
class UnitPictureBoundsTest : public PromoServiceTest {
  protected:
    UnitPictureBoundsTest() : PromoServiceTest("picture_bounds") {}
};

TEST_F(UnitPictureBoundsTest, PicturesOverTheNetworkLimitNeverTakeTheirName) {
    struct Case {
        const char* unit;
        uint32_t w, h;
        bool kept;
    };
    const Case cases[] = {
        {"icon_ads1", 2048, 8, true},
        {"icon_ads2", 2049, 8, false},
        {"icon_ads3", 8, 2049, false},
        {"icon_ads4", 16384, 16384, false},
    };
    std::string doc = R"({"ads":[)";
    for (const Case& c : cases) {
        const std::string path = std::string("/pics/") + c.unit + ".png";
        server.route(path, 200, hugepng::make(c.w, c.h));
        doc += std::string(doc.back() == '[' ? "" : ",") + R"({"id_unit":1,"name_unit":")" + c.unit +
               R"(","url_image":")" + server.base() + path.substr(1) + R"("})";
    }
    server.route("/cross/v2/ads_request/p/android", 200, doc + "]}");
    NuvikCrossAds::initWithPackageName("p");
    // Frames go on while the catalogue and its pictures come over the loopback.
    ASSERT_TRUE(
        h->pumpUntil([&] { return server.count("/pics/icon_ads4.png") == 1; }, std::chrono::seconds(20)));
    // The count shows only that the last picture was asked for, so settling comes before the
    // checks on what was kept.
    ASSERT_TRUE(h->settle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(NuvikCrossAds::isLoaded(c.unit), c.kept);
        EXPECT_EQ(fs::exists(pictures() + "unit_" + c.unit + "_ads.png"), c.kept);
    }
    for (const auto& e : fs::directory_iterator(pictures()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left: " << e.path();
}

TEST_F(UnitPictureBoundsTest, AnOversizedPictureLeftOnDiskIsNeitherLoadedNorDecoded) {
    h->putPicture("icon_ads1", hugepng::make(16384, 16384));
    h->putPicture("icon_ads2", hugepng::make(64, 32));
    const int64_t before = eng::TextureBudget::inUse();
    EXPECT_FALSE(NuvikCrossAds::isLoaded("icon_ads1"));
    // A refused picture still gives a sprite, without texture and of width 0, so the caller gets
    // no null pointer.
    eng::Sprite* big = NuvikCrossAds::getSprite("icon_ads1");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->texture(), nullptr);
    EXPECT_EQ(big->contentSize().width, 0);
    EXPECT_EQ(eng::TextureBudget::inUse(), before) << "no pixels were allocated";
    EXPECT_TRUE(NuvikCrossAds::isLoaded("icon_ads2"));
    EXPECT_EQ(NuvikCrossAds::getSprite("icon_ads2")->contentSize().width, 64);
}

}  // namespace
