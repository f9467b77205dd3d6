#pragma once
// The zip format's traditional password cipher: three 32-bit keys, stirred by every plain byte
// through a CRC-32 step and a linear congruential step, give one key byte per data byte.
// Decrypting a whole buffer in one tight loop is several times faster than a byte-at-a-time
// stream filter.
#include <cstddef>
#include <cstdint>
#include <string_view>

class TraditionalCipher {
  public:
    static constexpr size_t kHeaderSize = 12;  // random bytes ahead of every encrypted entry

    explicit TraditionalCipher(std::string_view password);
    // Decrypts `size` bytes in place.
    void decrypt(uint8_t* data, size_t size);

  private:
    void update(uint8_t plain);

    uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};
