/*
 * Offers two sources of archives: build() lays the bytes out in memory, and infoZip() runs the zip
 * program on real files. build() collects the local entries and the central directory side by side
 * in one pass, then joins them and adds the end record. The caller has to save its result to a
 * file if one is needed.
 */
#pragma once
// Writes small zip archives with stored (uncompressed) entries under any name the test wants,
// including names Info-ZIP would clean up ("../x", "/etc/x"), and entries marked as Unix links.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct ZipFixture {
    struct Entry {
        std::string name;
        std::string data;
        bool symlink = false;
    };

    // Bitwise CRC-32 as zip uses it. The term 0u - (c & 1u) is all ones when the low bit is set
    // and zero otherwise, so the polynomial is applied without a branch. Empty input gives 0.
    static uint32_t crc32(const std::string& s) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : s) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    }

    static std::string build(const std::vector<Entry>& entries) {
        std::string out, dir;
        // Zip fields are little-endian: 0x04034b50 comes out as the bytes 50 4b 03 04.
        auto u16 = [](std::string& s, uint32_t v) {
            s += char(v & 0xFF);
            s += char((v >> 8) & 0xFF);
        };
        auto u32 = [&](std::string& s, uint32_t v) {
            u16(s, v & 0xFFFF);
            u16(s, v >> 16);
        };
        for (const auto& e : entries) {
            // Taken before the local header is appended, as the directory must point at the
            // header's first byte.
            const uint32_t offset = uint32_t(out.size());
            const uint32_t crc = crc32(e.data);
            u32(out, 0x04034b50);
            u16(out, 10);
            u16(out, 0);  // flags
            u16(out, 0);  // stored
            u16(out, 0);
            // 0x21 is month 1 (1 << 5) plus day 1; a zero here would not be a valid date.
            u16(out, 0x21);  // time, date
            u32(out, crc);
            u32(out, uint32_t(e.data.size()));
            u32(out, uint32_t(e.data.size()));
            u16(out, uint32_t(e.name.size()));
            u16(out, 0);
            out += e.name;
            out += e.data;

            const bool folder = !e.name.empty() && e.name.back() == '/';
            // For a link, data holds the path it points to.
            const uint32_t mode = e.symlink ? 0120777 : folder ? 040755 : 0100644;
            u32(dir, 0x02014b50);
            // The 3 in the high byte makes readers take the upper half of the attributes as a Unix
            // mode.
            u16(dir, (3 << 8) | 30);  // made on Unix
            u16(dir, 10);
            u16(dir, 0);
            u16(dir, 0);
            u16(dir, 0);
            u16(dir, 0x21);
            u32(dir, crc);
            u32(dir, uint32_t(e.data.size()));
            u32(dir, uint32_t(e.data.size()));
            u16(dir, uint32_t(e.name.size()));
            u16(dir, 0);
            u16(dir, 0);
            u16(dir, 0);
            u16(dir, 0);
            // The Unix mode goes in the upper 16 bits and the DOS folder flag in the lower: a
            // folder gives 0x41ED0010, a plain file 0x81A40000.
            u32(dir, mode << 16 | (folder ? 0x10 : 0));
            u32(dir, offset);
            dir += e.name;
        }
        // Must be read before dir is appended, while out still ends where the directory will
        // begin.
        const uint32_t dirOffset = uint32_t(out.size());
        out += dir;
        u32(out, 0x06054b50);
        u16(out, 0);
        u16(out, 0);
        // The entry count is written twice, for this disk and for the whole archive; 16 bits hold
        // at most 65535.
        u16(out, uint32_t(entries.size()));
        u16(out, uint32_t(entries.size()));
        u32(out, uint32_t(dir.size()));
        u32(out, dirOffset);
        u16(out, 0);
        return out;
    }

    // Info-ZIP: `zip -q -X [-P password] [-y] zipPath names...` run in `folder`.
    static bool infoZip(const std::string& folder, const std::string& zipPath, const std::string& password,
                        const std::string& names, bool keepLinks = false) {
        // zip runs inside folder, so names are relative to it while zipPath should be absolute.
        // The quoted arguments must not contain a single quote; names stays unquoted so that the
        // shell splits it into several.
        std::string cmd = "cd '" + folder + "' && zip -q -X -r ";
        // With -y links are stored as links; without it zip packs the files they point to.
        if (keepLinks) cmd += "-y ";
        if (!password.empty()) cmd += "-P '" + password + "' ";
        cmd += "'" + zipPath + "' " + names + " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }
};
