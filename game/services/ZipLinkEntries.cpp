#include "services/ZipLinkEntries.h"

#include <fstream>
#include <iterator>

namespace {

uint32_t le16(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t le32(const std::string& b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kMaxComment = 65535;
constexpr uint32_t kHostUnix = 3;
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kTypeLink = 0120000;

}  // namespace

std::optional<std::vector<int64_t>> ZipLinkEntries::scan(const std::string& zipPath) {
    std::ifstream in(zipPath, std::ios::binary);
    if (!in) return std::nullopt;
    return scanBytes(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::optional<std::vector<int64_t>> ZipLinkEntries::scanBytes(const std::string& b) {
    if (b.size() < kEndSize) return std::nullopt;
    // The end record sits in the last 22 bytes plus a comment of at most 65535 bytes.
    const size_t lowest = b.size() > kEndSize + kMaxComment ? b.size() - kEndSize - kMaxComment : 0;
    size_t end = std::string::npos;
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
    if (size_t(dirOffset) + size_t(dirSize) > b.size()) return std::nullopt;
    const size_t dirEnd = size_t(dirOffset) + dirSize;

    std::vector<int64_t> links;
    size_t at = dirOffset;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kEntrySize > dirEnd || le32(b, at) != kEntrySignature) return std::nullopt;
        const uint32_t madeBy = le16(b, at + 4) >> 8;
        const uint32_t external = le32(b, at + 38);
        if (madeBy == kHostUnix && ((external >> 16) & kTypeMask) == kTypeLink) links.push_back(i);
        at += kEntrySize + le16(b, at + 28) + le16(b, at + 30) + le16(b, at + 32);
    }
    return links;
}
