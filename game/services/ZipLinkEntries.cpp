#include "services/ZipLinkEntries.h"

#include <fstream>

namespace {

uint32_t le16(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t le32(const std::string& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr uint32_t kHostUnix = 3;
constexpr uint32_t kTypeMask = 0170000;
constexpr uint32_t kTypeLink = 0120000;

}  // namespace

std::optional<std::vector<int64_t>> ZipLinkEntries::scan(const std::string& zipPath) {
    std::ifstream in(zipPath, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff fileSize = in.tellg();
    if (fileSize < std::streamoff(kEndSize)) return std::nullopt;
    // The end record sits in the last 22 bytes plus a comment of at most 65535 bytes.
    const std::streamoff tailSize = std::min<std::streamoff>(fileSize, kEndSize + 65535);
    std::string tail(size_t(tailSize), '\0');
    in.seekg(fileSize - tailSize);
    if (!in.read(tail.data(), tailSize)) return std::nullopt;
    size_t end = std::string::npos;
    for (size_t p = tail.size() - kEndSize + 1; p-- > 0;) {
        if (le32(tail, p) == kEndSignature) {
            end = p;
            break;
        }
    }
    if (end == std::string::npos) return std::nullopt;
    const uint32_t count = le16(tail, end + 10);
    const uint32_t dirSize = le32(tail, end + 12);
    const uint32_t dirOffset = le32(tail, end + 16);
    if (std::streamoff(dirOffset) + std::streamoff(dirSize) > fileSize) return std::nullopt;
    std::string dir(dirSize, '\0');
    in.seekg(dirOffset);
    if (!in.read(dir.data(), dirSize)) return std::nullopt;

    std::vector<int64_t> links;
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kEntrySize > dir.size() || le32(dir, at) != kEntrySignature) return std::nullopt;
        const uint32_t madeBy = le16(dir, at + 4) >> 8;
        const uint32_t external = le32(dir, at + 38);
        if (madeBy == kHostUnix && ((external >> 16) & kTypeMask) == kTypeLink) links.push_back(i);
        at += kEntrySize + le16(dir, at + 28) + le16(dir, at + 30) + le16(dir, at + 32);
    }
    return links;
}
