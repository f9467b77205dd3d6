#include "engine/platform/ZipEntryReader.h"

#include <zip.h>

#include <utility>

#include "engine/base/Log.h"

namespace eng {

ZipEntryReader::~ZipEntryReader() {
    close();
}

ZipEntryReader::ZipEntryReader(ZipEntryReader&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), failed_(std::exchange(other.failed_, false)) {}

ZipEntryReader& ZipEntryReader::operator=(ZipEntryReader&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        failed_ = std::exchange(other.failed_, false);
    }
    return *this;
}

int64_t ZipEntryReader::read(void* buffer, size_t size) {
    if (!file_ || failed_) return -1;
    auto* file = static_cast<zip_file_t*>(file_);
    const zip_int64_t n = zip_fread(file, buffer, size);
    if (n < 0) {
        // A wrong password that slipped past the header check, or damaged data, ends here at the
        // latest: the checksum is verified when the entry's end is reached.
        failed_ = true;
        Log::print("ZipArchive: cannot read entry: %s", zip_file_strerror(file));
        return -1;
    }
    return n;
}

void ZipEntryReader::close() {
    if (file_) zip_fclose(static_cast<zip_file_t*>(file_));
    file_ = nullptr;
}

}  // namespace eng
