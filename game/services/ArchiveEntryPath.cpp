/*
 * Judges an entry name by its text alone, without touching the disk.
 */
#include "services/ArchiveEntryPath.h"

bool ArchiveEntryPath::isContained(std::string_view name) {
    if (name.empty()) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // "C:..." on a host that honours it
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // Only a whole segment counts: "a/../b" is refused, "a..b" passes. Using <= also admits the
    // empty segment after a trailing slash.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}
