/*
 * Loads a PNG file, verifies its chunk structure and decodes it to RGBA through libpng. open()
 * reads the bytes and passes them to check(), which keeps them only if every test passes. decode()
 * works on those kept bytes, so it can run later and on another thread than open().
 */
#include "engine/core/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

namespace eng {
namespace {

// Pictures larger than any screen texture would be a damaged or hostile file.
constexpr uint32_t kMaxSide = 16384;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool PngFile::open(const std::string& path) {
    // Opened at the end, so tellg() gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error_ = "cannot open the file";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error_ = "cannot read the file";
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error_ = "cannot read the file";
        return false;
    }
    return check(std::move(bytes));
}

bool PngFile::check(std::vector<uint8_t> bytes) {
    // Old data goes first, so after a failed check decode() reports that there is none.
    bytes_.clear();
    width_ = height_ = 0;
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    if (n < 8 || std::memcmp(p, kSignature, 8) != 0) {
        error_ = "not a PNG file";
        return false;
    }
    size_t at = 8;
    bool sawHeader = false, sawData = false, sawEnd = false;
    uint32_t w = 0, h = 0;
    while (at < n && !sawEnd) {
        // A chunk has 12 bytes besides its data: length, type and checksum, 4 each.
        if (n - at < 12) {
            error_ = "truncated chunk";
            return false;
        }
        const uint32_t len = be32(p + at);
        // Written as a subtraction so that a huge length cannot overflow; the test above keeps it
        // from going below zero.
        if (len > n - at - 12) {
            error_ = "truncated chunk";
            return false;
        }
        const uint8_t* type = p + at + 4;
        // The checksum covers the type and the data but not the length field, hence len + 4.
        const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), type, len + 4));
        if (crc != be32(p + at + 8 + len)) {
            error_ = "chunk checksum mismatch";
            return false;
        }
        if (!sawHeader) {
            // The header must be the first chunk, with exactly 13 data bytes.
            if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) {
                error_ = "no image header";
                return false;
            }
            w = be32(type + 4);
            h = be32(type + 8);
            sawHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            sawData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
        }
        // A header chunk at 8 moves this on by 12 + 13 to 33. The loop stops at the end marker, so
        // bytes after it are ignored.
        at += 12 + len;
    }
    if (!sawData || !sawEnd) {
        error_ = sawData ? "no end marker" : "no image data";
        return false;
    }
    // At the largest side, 16384 x 16384 x 4 bytes still make 1 GiB of pixels.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        error_ = "unusable size " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    width_ = int(w);
    height_ = int(h);
    bytes_ = std::move(bytes);
    error_.clear();
    return true;
}

bool PngFile::decode(std::vector<uint8_t>& rgba) {
    if (bytes_.empty()) {
        error_ = "no file data";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes_.data(), bytes_.size())) {
        error_ = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The caller may already rely on width_ and height_, so a different size from libpng is
    // refused. This early return has to free the image itself.
    if (int(image.width) != width_ || int(image.height) != height_) {
        png_image_free(&image);
        error_ = "header changed";
        return false;
    }
    // Four bytes a pixel; a buffer passed in with enough capacity is reused.
    rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    if (!ok) error_ = image.message;
    png_image_free(&image);
    return ok;
}

}  // namespace eng
