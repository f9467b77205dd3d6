#pragma once
// Reads zip archives (libzip): from a file or from bytes in memory. Entries are read whole or
// streamed in chunks, with or without a traditional (PKWARE) password. A wrong password and a
// bad CRC are errors. Failures log one line and return the soft default.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/ZipEntryReader.h"

namespace eng {

class ZipArchive {
  public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;

    // False (one log line) for a missing, truncated or non-zip input. Replaces an open archive.
    bool openFile(std::string_view path);
    bool openBytes(std::string_view bytes);
    // The same, keeping `bytes` as the archive's store instead of a copy of them.
    bool adoptBytes(std::string&& bytes);
    // The bytes of an archive opened from memory ("" for one opened from a file).
    std::string_view bytes() const;
    bool isOpen() const;
    void close();

    int64_t entryCount() const;  // 0 when not open
    // Name of entry `index` in archive order ("" when out of range).
    std::string entryName(int64_t index) const;
    static bool isDirectoryName(std::string_view name) { return !name.empty() && name.back() == '/'; }

    // Walks the names in archive order: the first, then each following one ("" at the end).
    std::string firstEntryName();
    std::string nextEntryName();

    // Whole data of the named entry ("" on any failure: missing entry, wrong password, bad CRC).
    // An empty password opens the entry without one.
    std::string entryData(std::string_view name, std::string_view password = {}, bool* ok = nullptr);

    // Streaming: the reader stays valid while this archive is open.
    ZipEntryReader openEntry(int64_t index, std::string_view password = {});
    ZipEntryReader openEntry(std::string_view name, std::string_view password = {});

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
