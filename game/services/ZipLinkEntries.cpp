/*
 * Loads the archive into memory, has ZipDirectory list its entries and keeps the positions of
 * those whose Unix mode says symbolic link. An unreadable file or directory gives nullopt, while
 * an archive without links gives an empty list; callers must keep the two apart.
 */
#include "services/ZipLinkEntries.h"

#include <fstream>
#include <iterator>

#include "services/ZipDirectory.h"

namespace {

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
    const auto entries = ZipDirectory::read(b);
    if (!entries) return std::nullopt;
    return of(*entries);
}

std::vector<int64_t> ZipLinkEntries::of(const std::vector<ZipDirectory::Entry>& entries) {
    std::vector<int64_t> links;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipDirectory::Entry& e = entries[i];
        // For external 0xA1FF0000 the shift gives mode 0120777, and the mask drops the permission
        // bits to leave 0120000.
        if (e.madeBy == kHostUnix && ((e.external >> 16) & kTypeMask) == kTypeLink)
            links.push_back(int64_t(i));
    }
    return links;
}
