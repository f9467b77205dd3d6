#pragma once
// Which entries of a zip file are symbolic links, read from the central directory's Unix mode
// bits (entries made on a Unix host keep the file mode in the high 16 bits of their external
// attributes). The extraction refuses a link entry: writing it would either create a link
// that later entries follow out of the folder, or a file holding the link's target.
// Entry indices are central-directory order, the order the zip reader numbers them in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/ZipDirectory.h"

class ZipLinkEntries {
  public:
    // The link entries' indices, sorted; nullopt when the central directory cannot be read
    // (the zip reader will then refuse the file as well).
    static std::optional<std::vector<int64_t>> scan(const std::string& zipPath);
    // The same on the archive's bytes.
    static std::optional<std::vector<int64_t>> scanBytes(const std::string& bytes);
    // The same on entries already read.
    static std::vector<int64_t> of(const std::vector<ZipDirectory::Entry>& entries);
};
