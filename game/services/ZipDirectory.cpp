/*
 * Finds a zip's end record by searching backwards, then walks the central directory it points to
 * and copies the fixed fields into entries. A directory that fails a check gives nullopt, not a
 * partial list. File names are skipped, so an entry is known by its position alone.
 */
#include "services/ZipDirectory.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kMaxComment = 65535;

}  // namespace

std::optional<std::vector<ZipDirectory::Entry>> ZipDirectory::read(std::string_view b) {
    if (b.size() < kEndSize) return std::nullopt;
    // The end record sits in the last 22 bytes plus a comment of at most 65535 bytes.
    const size_t lowest = b.size() > kEndSize + kMaxComment ? b.size() - kEndSize - kMaxComment : 0;
    size_t end = std::string::npos;
    // The decrement in the condition makes both ends inclusive: a 100-byte file is tried from 78
    // down to 0. The match nearest the end wins.
    for (size_t p = b.size() - kEndSize + 1; p-- > lowest;) {
        if (le32(b, p) == kEndSignature) {
            end = p;
            break;
        }
    }
    if (end == std::string::npos) return std::nullopt;
    const uint32_t count = le16(b, end + 10);
    const uint32_t dirSize = le32(b, end + 12);
    const uint32_t dirOffset = le32(b, end + 16);
    // Widened before adding, so the sum cannot wrap in 32 bits.
    if (size_t(dirOffset) + size_t(dirSize) > b.size()) return std::nullopt;
    const size_t dirEnd = size_t(dirOffset) + dirSize;

    std::vector<Entry> entries;
    entries.reserve(count);
    size_t at = dirOffset;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kEntrySize > dirEnd || le32(b, at) != kEntrySignature) return std::nullopt;
        Entry e;
        // The shift leaves just the host number: 0x031E becomes 3.
        e.madeBy = le16(b, at + 4) >> 8;
        e.flags = le16(b, at + 8);
        e.method = le16(b, at + 10);
        e.dosTime = le16(b, at + 12);
        e.crc = le32(b, at + 16);
        e.compressedSize = le32(b, at + 20);
        e.size = le32(b, at + 24);
        e.external = le32(b, at + 38);
        e.headerOffset = le32(b, at + 42);
        entries.push_back(e);
        // Name, extra field and comment follow the 46 fixed bytes; a 9-byte name alone gives a
        // step of 55.
        at += kEntrySize + le16(b, at + 28) + le16(b, at + 30) + le16(b, at + 32);
    }
    return entries;
}
