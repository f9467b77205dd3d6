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
    // Reads the file and checks it; false (with `error` set) when it is missing or malformed.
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
