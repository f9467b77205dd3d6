#pragma once
// Writes plain RGBA PNG files of any size for the promotion tests (unit pictures, panels): a
// diagonal two-colour blend with a darker one-pixel rim, so that screenshots show where each
// picture lies. Uncompressed deflate blocks keep the encoder a few lines long.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testpng {

inline uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

struct Rgb {
    uint8_t r, g, b;
};

// The PNG bytes of a w x h picture blending from `a` (bottom-left) to `b` (top-right).
inline std::string make(int w, int h, Rgb a, Rgb b) {
    std::string raw;
    raw.reserve(static_cast<size_t>(h) * (1 + 4 * w));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const float t = (float(x) / (w > 1 ? w - 1 : 1) + float(h - 1 - y) / (h > 1 ? h - 1 : 1)) / 2;
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const float k = rim ? 0.5f : 1.0f;
            raw.push_back(static_cast<char>(static_cast<uint8_t>((a.r + (b.r - a.r) * t) * k)));
            raw.push_back(static_cast<char>(static_cast<uint8_t>((a.g + (b.g - a.g) * t) * k)));
            raw.push_back(static_cast<char>(static_cast<uint8_t>((a.b + (b.b - a.b) * t) * k)));
            raw.push_back(static_cast<char>(255));
        }
    }
    std::string z = "\x78\x01";
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t s1 = 1, s2 = 0;
    for (unsigned char c : raw) {
        s1 = (s1 + c) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    put32(z, (s2 << 16) | s1);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace testpng
