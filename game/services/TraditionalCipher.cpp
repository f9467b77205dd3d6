/*
 * Implements the zip password cipher: the constructor stirs the password into the three keys, and
 * decrypt carries them on from call to call. One object therefore serves one entry, whose bytes
 * must be passed in order, header first.
 */
#include "services/TraditionalCipher.h"

#include <array>

namespace {

// The reflected CRC-32 table (polynomial 0xEDB88320).
constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}
constexpr std::array<uint32_t, 256> kCrc = makeTable();

inline uint32_t crcStep(uint32_t crc, uint8_t b) {
    return (crc >> 8) ^ kCrc[(crc ^ b) & 0xff];
}

}  // namespace

TraditionalCipher::TraditionalCipher(std::string_view password) {
    for (const char c : password) update(uint8_t(c));
}

void TraditionalCipher::update(uint8_t plain) {
    k0_ = crcStep(k0_, plain);
    // Each key feeds the next, so k0, k1 and k2 must be updated in this order.
    k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
    k2_ = crcStep(k2_, uint8_t(k1_ >> 24));
}

void TraditionalCipher::decrypt(uint8_t* data, size_t size) {
    // The keys live in registers for the whole buffer.
    uint32_t k0 = k0_, k1 = k1_, k2 = k2_;
    for (size_t i = 0; i < size; ++i) {
        const uint32_t t = (k2 | 2) & 0xffff;
        const uint8_t plain = uint8_t(data[i] ^ uint8_t((t * (t ^ 1)) >> 8));
        data[i] = plain;
        // The keys take the decrypted byte, not the stored one, so no byte can be skipped.
        k0 = crcStep(k0, plain);
        k1 = (k1 + (k0 & 0xff)) * 134775813u + 1;
        k2 = crcStep(k2, uint8_t(k1 >> 24));
    }
    k0_ = k0;
    k1_ = k1;
    k2_ = k2;
}
