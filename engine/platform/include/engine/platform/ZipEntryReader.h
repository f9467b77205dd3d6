#pragma once
// One entry of an open ZipArchive, read in chunks. read() gives the number of bytes copied,
// 0 at the end of the entry and -1 on an error (wrong password, bad CRC, damaged data); after an
// error every later read gives -1.
#include <cstddef>
#include <cstdint>

namespace eng {

class ZipEntryReader {
  public:
    ZipEntryReader() = default;
    ~ZipEntryReader();
    ZipEntryReader(ZipEntryReader&& other) noexcept;
    ZipEntryReader& operator=(ZipEntryReader&& other) noexcept;
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    int64_t read(void* buffer, size_t size);
    void close();

  private:
    friend class ZipArchive;
    explicit ZipEntryReader(void* file) : file_(file) {}
    void* file_ = nullptr;  // zip_file_t*
    bool failed_ = false;
};

}  // namespace eng
