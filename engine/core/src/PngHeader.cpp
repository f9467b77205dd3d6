/*
 * Reads a PNG's width and height from its first bytes, without decoding the picture. readFile()
 * fetches those bytes and readBytes() judges them, setting ok only after the signature and header
 * chunk match.
 */
#include "engine/core/PngHeader.h"

#include <cstring>
#include <fstream>

namespace eng {
namespace {

constexpr size_t kHeadBytes = PngHeader::kBytes;

uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

PngHeader PngHeader::readBytes(const void* data, size_t size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngHeader h;
    if (!data || size < kHeadBytes) return h;
    const auto* p = static_cast<const unsigned char*>(data);
    if (std::memcmp(p, kSignature, sizeof kSignature) != 0) return h;
    if (bigEndian(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return h;
    h.width = bigEndian(p + 16);
    h.height = bigEndian(p + 20);
    // A zero or huge side still gives ok; limits are left to the caller.
    h.ok = true;
    return h;
}

PngHeader PngHeader::readFile(const std::string& path) {
    char head[kHeadBytes] = {};
    std::ifstream in(path, std::ios::binary);
    // A file too short to fill head fails here just like one that cannot be opened.
    if (!in.read(head, sizeof head)) return PngHeader();
    return readBytes(head, sizeof head);
}

}  // namespace eng
