#pragma once
// The entries of a zip file as its central directory lists them, read straight from the
// archive's bytes: where each entry's local header sits, how its data is stored and what it
// should inflate to. Entry indices are central-directory order, the order the zip reader
// numbers them in. Archives with 64-bit records keep their 0xFFFFFFFF markers here; callers
// that need the real sizes leave such entries to the zip reader.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZipDirectory {
  public:
    struct Entry {
        uint32_t madeBy = 0;  // host system in the high byte
        uint32_t flags = 0;
        uint32_t method = 0;
        uint32_t dosTime = 0;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t external = 0;  // Unix mode in the high 16 bits for entries made on Unix
        uint32_t headerOffset = 0;
    };

    // Every entry in order; nullopt when the end record or the directory cannot be read.
    static std::optional<std::vector<Entry>> read(std::string_view bytes);

    // Little-endian fields at `at`; the caller has checked the bounds.
    static uint32_t le16(std::string_view b, size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
    }
    static uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
};
