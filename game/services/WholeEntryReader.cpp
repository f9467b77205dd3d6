/*
 * Extracts one zip entry from memory: it checks the directory entry and local header, tests the
 * password on the encryption header, then copies or inflates the data into out and compares the
 * CRC. The inflate state and input buffer are reused from call to call, so each deflated entry
 * starts with a reset and one reader must not run two reads at once. A refusal can come at any
 * stage, even after out has been partly filled.
 */
#include "services/WholeEntryReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "services/TraditionalCipher.h"

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kLocalSize = 30;
constexpr uint32_t kEncrypted = 1u << 0;
constexpr uint32_t kDataDescriptor = 1u << 3;
constexpr uint32_t kStrongEncryption = 1u << 6;
constexpr uint32_t kStored = 0;
constexpr uint32_t kDeflated = 8;
constexpr uint32_t kWide = 0xFFFFFFFFu;  // a 64-bit record holds the real value
constexpr size_t kInputChunk = 64 * 1024;

}  // namespace

struct WholeEntryReader::Impl {
    z_stream stream{};
    // Set when inflateInit2 succeeded; stored entries can be read without it.
    bool ready = false;
    std::vector<uint8_t> input = std::vector<uint8_t>(kInputChunk);
};

WholeEntryReader::WholeEntryReader() : impl_(new Impl) {
    // Negative window bits select raw deflate data, since zip entries carry no zlib header or
    // checksum.
    impl_->ready = inflateInit2(&impl_->stream, -MAX_WBITS) == Z_OK;
}

WholeEntryReader::~WholeEntryReader() {
    if (impl_->ready) inflateEnd(&impl_->stream);
    delete impl_;
}

bool WholeEntryReader::read(std::string_view archive, const ZipDirectory::Entry& e, std::string_view password,
                            std::string& out) {
    if ((e.flags & kStrongEncryption) || (e.method != kStored && e.method != kDeflated)) return false;
    if (e.compressedSize == kWide || e.size == kWide || e.headerOffset == kWide || e.size > kMaxSize)
        return false;
    const bool encrypted = e.flags & kEncrypted;
    if (encrypted && password.empty()) return false;

    const size_t header = e.headerOffset;
    // The first test keeps the subtraction from wrapping below zero.
    if (header > archive.size() || archive.size() - header < kLocalSize) return false;
    if (ZipDirectory::le32(archive, header) != kLocalSignature) return false;
    // The lengths come from the local header, because its extra field may differ from the
    // directory's. With a 5-byte name and no extra field, the data starts 35 bytes after the
    // header offset.
    const size_t start = header + kLocalSize + ZipDirectory::le16(archive, header + 26) +
                         ZipDirectory::le16(archive, header + 28);
    if (start > archive.size() || archive.size() - start < e.compressedSize) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(archive.data()) + start;
    size_t left = e.compressedSize;

    TraditionalCipher cipher(password);
    if (encrypted) {
        if (left < TraditionalCipher::kHeaderSize) return false;
        uint8_t head[TraditionalCipher::kHeaderSize];
        std::memcpy(head, data, sizeof head);
        // This also moves the keys on to the state the entry's data needs, so the same cipher
        // object must go on to decrypt the rest.
        cipher.decrypt(head, sizeof head);
        // The last header byte repeats the top byte of the CRC, or of the time when the sizes
        // follow the data: a mismatch is nearly always a wrong password.
        const uint32_t check = (e.flags & kDataDescriptor) ? (e.dosTime >> 8) : (e.crc >> 24);
        if (head[sizeof head - 1] != uint8_t(check)) return false;
        data += sizeof head;
        left -= sizeof head;
    }

    if (e.method == kStored) {
        // left no longer counts the encryption header: an encrypted stored entry with
        // compressedSize 112 must have size 100.
        if (left != e.size) return false;
        out.assign(reinterpret_cast<const char*>(data), left);
        // Decrypts the copy in out, as the archive itself is read-only.
        if (encrypted) cipher.decrypt(reinterpret_cast<uint8_t*>(out.data()), out.size());
    } else {
        if (!impl_->ready || inflateReset(&impl_->stream) != Z_OK) return false;
        // One byte more than declared, so that an entry inflating to more is seen, not cut.
        out.resize(size_t(e.size) + 1);
        z_stream& z = impl_->stream;
        z.avail_in = 0;  // a declined entry may have left input behind
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (z.avail_in == 0) {
                if (left == 0) return false;  // the data ends before the stream does
                const size_t n = std::min(left, impl_->input.size());
                // Encrypted input is copied in pieces of at most kInputChunk and decrypted there.
                // Plain input is read in place, in pieces of the same size.
                if (encrypted) {
                    std::memcpy(impl_->input.data(), data, n);
                    cipher.decrypt(impl_->input.data(), n);
                    z.next_in = impl_->input.data();
                } else {
                    z.next_in = const_cast<Bytef*>(data);
                }
                z.avail_in = uInt(n);
                data += n;
                left -= n;
            }
            status = inflate(&z, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) return false;
            // The spare byte is used up too: an entry declared as 100 bytes has given 101 and
            // still has not ended.
            if (z.avail_out == 0 && status != Z_STREAM_END) return false;
        }
        // Catches streams that end early, and those that end exactly on the spare byte.
        if (z.total_out != e.size) return false;
        out.resize(e.size);
    }
    // The size fits uInt because kMaxSize was checked at the start.
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.data()), uInt(out.size()))) == e.crc;
}
