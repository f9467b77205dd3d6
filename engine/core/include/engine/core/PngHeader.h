#pragma once
// The size a PNG file claims, read from its first 24 bytes (signature and header chunk) without
// decoding anything: a loader asks it before it allocates room for the pixels, so a small file
// whose header names a huge picture costs nothing.
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

class PngHeader {
  public:
    // What it reads: signature (8), chunk length (4), "IHDR" (4), width, height.
    static constexpr size_t kBytes = 24;

    // ok is false for anything that does not begin like a PNG with its header chunk.
    static PngHeader readFile(const std::string& path);
    static PngHeader readBytes(const void* data, size_t size);

    // A picture of at least 1 x 1 whose sides are at most maxSide pixels.
    bool fits(uint32_t maxSide) const {
        return ok && width > 0 && height > 0 && width <= maxSide && height <= maxSide;
    }

    bool ok = false;
    uint32_t width = 0, height = 0;
};

}  // namespace eng
