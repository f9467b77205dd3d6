#pragma once
// Reads one entry of an archive held in memory whole, in one pass: the traditional cipher runs
// over the compressed bytes in bulk, zlib inflates them straight into a buffer of the entry's
// size and the CRC is checked once. The zip reader's stream does the same a byte and a call at
// a time, which is most of the time of an extraction.
//
// Only the plain cases are taken: stored or deflated entries, unencrypted or under the
// traditional cipher, of at most kMaxSize bytes, with a sound local header. Everything else, and
// any entry that does not read back exactly (wrong password, bad data, CRC mismatch), is
// declined, so that the zip reader handles it and reports its failure as it always has.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/ZipDirectory.h"

class WholeEntryReader {
  public:
    // Larger entries are streamed by the zip reader: a buffer of the declared size is allocated
    // up front, and memory should stay small whatever an archive declares.
    static constexpr uint32_t kMaxSize = 16u << 20;

    WholeEntryReader();
    ~WholeEntryReader();
    WholeEntryReader(const WholeEntryReader&) = delete;
    WholeEntryReader& operator=(const WholeEntryReader&) = delete;

    // True with the entry's bytes in `out`; false when declined (`out` is then unspecified).
    bool read(std::string_view archive, const ZipDirectory::Entry& entry, std::string_view password,
              std::string& out);

  private:
    struct Impl;
    Impl* impl_;
};
