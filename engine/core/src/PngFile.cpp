/*
 * Loads a PNG file into memory, checks its chunk structure and has libpng decode it to RGBA.
 * open() tests the file's kind, header and size before allocating, then passes the bytes to
 * check(), which stores them with the width and height only once every test has passed. decode()
 * works from those stored bytes, so it needs a successful check first. A failure returns false
 * with the reason in error_, and a failed open() or check() leaves no earlier picture behind.
 */
#include "engine/core/PngFile.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "engine/core/PngHeader.h"

namespace eng {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

// For 100x100 the limit is 80000 + 100 + 1048576 = 1128676 bytes. The product is taken in 64 bits,
// and open() calls this only after the sides have passed fits().
uint64_t PngFile::maxFileBytes(uint32_t width, uint32_t height) {
    // The largest a picture of that size can honestly be: its pixels at 16 bits per channel of
    // RGBA stored without compression, a filter byte a row, plus room for other chunks.
    const uint64_t raw = uint64_t(width) * height * 8 + height + (1u << 20);
    return raw < kMaxFileBytes ? raw : kMaxFileBytes;
}

bool PngFile::open(const std::string& path) {
    bytes_.clear();
    width_ = height_ = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = std::string("cannot open the file: ") + std::strerror(errno);
        return false;
    }
    // Closes the descriptor on every way out of open(), including the early returns.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The file is sized and its header read before anything is allocated for it: a folder, a
    // device or a file far larger than its picture could be is refused here.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a file";
        return false;
    }
    unsigned char head[PngHeader::kBytes];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    // A failed read counts as 0 bytes, so readBytes() refuses it and the branch below tells the
    // two cases apart by got.
    const PngHeader header = PngHeader::readBytes(head, got > 0 ? size_t(got) : 0);
    if (!header.ok) {
        error_ = got < 0 ? std::string("cannot read the file: ") + std::strerror(errno) : "not a PNG file";
        return false;
    }
    if (!header.fits(kMaxSide)) {
        error_ = "unusable size " + std::to_string(header.width) + "x" + std::to_string(header.height);
        return false;
    }
    const uint64_t size = uint64_t(st.st_size);
    const uint64_t most = maxFileBytes(header.width, header.height);
    if (size > most) {
        error_ = "too large: " + std::to_string(size) + " bytes for a " + std::to_string(header.width) + "x" +
                 std::to_string(header.height) + " picture (at most " + std::to_string(most) + ")";
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        error_ = "no memory for the file's " + std::to_string(size) + " bytes";
        return false;
    }
    // A read may return less than asked, so it goes on from done. A result of 0 means the file
    // shrank after it was measured; bytes added since then are not read.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? std::string("cannot read the file: ") + std::strerror(errno) : "the file got shorter";
            return false;
        }
        done += size_t(n);
    }
    return check(std::move(bytes));
}

bool PngFile::check(std::vector<uint8_t> bytes) {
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
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
        if (n - at < 12) {
            error_ = "truncated chunk";
            return false;
        }
        const uint32_t len = be32(p + at);
        // Subtracting from what is left avoids an overflowing sum, and the test above keeps the
        // result from going below zero. With 20 bytes left, len may be at most 8.
        if (len > n - at - 12) {
            error_ = "truncated chunk";
            return false;
        }
        const uint8_t* type = p + at + 4;
        // The checksum covers the type and the data but not the length field, hence the start at
        // type and the 4 extra bytes.
        const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), type, len + 4));
        if (crc != be32(p + at + 8 + len)) {
            error_ = "chunk checksum mismatch";
            return false;
        }
        // The header must come first and be 13 bytes long, which also guarantees that the width
        // and height read below lie inside the chunk.
        if (!sawHeader) {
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
        // Chunks of other types are stepped over once their checksum matches. The walk stops at
        // IEND, so bytes after it are kept but not examined.
        at += 12 + len;
    }
    if (!sawData || !sawEnd) {
        error_ = sawData ? "no end marker" : "no image data";
        return false;
    }
    if (w == 0 || h == 0 || w > PngFile::kMaxSide || h > PngFile::kMaxSide) {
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
    // Compared before the buffer is sized, so a successful decode matches the width and height
    // that check() stored.
    if (int(image.width) != width_ || int(image.height) != height_) {
        png_image_free(&image);
        error_ = "header changed";
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(image));
    // The 0 stride means tightly packed rows, 4 bytes a pixel. On failure rgba has already been
    // resized and may be partly filled, so its contents count only when true is returned.
    const bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    if (!ok) error_ = image.message;
    png_image_free(&image);
    return ok;
}

}  // namespace eng
