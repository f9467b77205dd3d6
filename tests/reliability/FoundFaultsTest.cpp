// Inputs the fuzz targets found to misbehave, kept as cases of the readers they broke.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/headless/Driver.h"
#include "engine/platform/ZipArchive.h"
#include "services/SkeletonAtlas.h"

namespace {

void put16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// One stored entry "a.txt" holding "hello"; `centralFlags` are the general purpose flags of its
// central directory record (the local header's stay 0, as in the archive fuzzing found).
std::string storedArchive(uint16_t centralFlags) {
    const std::string name = "a.txt", body = "hello";
    const uint32_t crc = crc32(body);
    std::string zip;
    put32(zip, 0x04034b50);
    put16(zip, 20);
    put16(zip, 0);  // flags
    put16(zip, 0);  // stored
    put32(zip, 0);  // time, date
    put32(zip, crc);
    put32(zip, uint32_t(body.size()));
    put32(zip, uint32_t(body.size()));
    put16(zip, uint16_t(name.size()));
    put16(zip, 0);
    zip += name + body;
    const uint32_t dirAt = uint32_t(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, 20);
    put16(zip, 20);
    put16(zip, centralFlags);
    put16(zip, 0);
    put32(zip, 0);
    put32(zip, crc);
    put32(zip, uint32_t(body.size()));
    put32(zip, uint32_t(body.size()));
    put16(zip, uint16_t(name.size()));
    put16(zip, 0);  // extra
    put16(zip, 0);  // comment
    put16(zip, 0);  // disk
    put16(zip, 0);  // internal attributes
    put32(zip, 0);  // external attributes
    put32(zip, 0);  // local header offset
    zip += name;
    const uint32_t dirSize = uint32_t(zip.size()) - dirAt;
    put32(zip, 0x06054b50);
    put32(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, dirSize);
    put32(zip, dirAt);
    put16(zip, 0);
    return zip;
}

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

TEST(FoundFaultsTest, ZipEntryOfUnknownEncryptionIsRefusedBeforeOpening) {
    // Flags claiming strong encryption: the zip library cannot undo it, and opening such an
    // entry anyway left the library's allocations behind (the sanitizer run reports the leak).
    eng::Log::setEchoToStderr(false);
    eng::Log::clear();
    {
        eng::ZipArchive plain;
        ASSERT_TRUE(plain.openBytes(storedArchive(0)));
        bool ok = false;
        EXPECT_EQ(plain.entryData("a.txt", "pw", &ok), "hello");
        EXPECT_TRUE(ok);
    }
    for (const uint16_t flags : {uint16_t(0x41), uint16_t(0x7f)}) {
        eng::ZipArchive zip;
        ASSERT_TRUE(zip.openBytes(storedArchive(flags))) << flags;
        ASSERT_EQ(zip.entryCount(), 1);
        EXPECT_FALSE(zip.openEntry(0, "fuzz-password").isOpen()) << flags;
        EXPECT_TRUE(eng::Log::contains("uses an unsupported encryption")) << flags;
        eng::Log::clear();
    }
    eng::Log::setEchoToStderr(true);
}

}  // namespace
