#pragma once
// A PNG file in memory: its structure checked without decoding (signature, header, every
// chunk's length and checksum, the image data present and the end marker last), and its pixels
// decoded to RGBA8 when asked. Checking costs a pass of the checksum over the file, far less
// than inflating and unfiltering it, so a picture can be sized and refused up front and decoded
// only when something draws it.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class PngFile {
  public:
    // Pictures larger than any screen texture would be a damaged or hostile file.
    static constexpr uint32_t kMaxSide = 16384;
    // No picture file is read whole beyond this, whatever its header says.
    static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;
    // The most bytes a file of a picture of that size is read for (at most kMaxFileBytes).
    static uint64_t maxFileBytes(uint32_t width, uint32_t height);

    // Reads the file and checks it; false (with `error` set) when it is missing or malformed.
    // Refused before anything is allocated for it: not a regular file, no PNG header, a header
    // over kMaxSide, a file larger than maxFileBytes of its header's size.
    bool open(const std::string& path);
    // The same for bytes already in memory.
    bool check(std::vector<uint8_t> bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& error() const { return error_; }
    size_t encodedBytes() const { return bytes_.capacity(); }

    // RGBA8, rows top to bottom; false (with `error` set) when the data does not decode.
    bool decode(std::vector<uint8_t>& rgba);

  private:
    std::vector<uint8_t> bytes_;
    int width_ = 0, height_ = 0;
    std::string error_;
};

}  // namespace eng
