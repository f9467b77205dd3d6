/*
 * Cuts one copy of a marker out of the archive's bytes and returns the rest.
 */
#include "services/ArchiveDisguise.h"

#include <algorithm>

std::string ArchiveDisguise::reveal(std::string bytes, std::string_view marker) {
    const size_t len = marker.size();
    if (len > 0 && bytes.size() >= len) {
        // With 100 bytes and a marker of 4, the last start is 96, so no comparison runs past the
        // end.
        const size_t lastStart = std::min(kSearchLimit - 1, bytes.size() - len);
        for (size_t p = 0; p <= lastStart; ++p) {
            if (bytes.compare(p, len, marker) == 0) {
                bytes.erase(p, len);
                return bytes;
            }
        }
    }
    bytes.erase(0, std::min(len, bytes.size()));
    return bytes;
}
