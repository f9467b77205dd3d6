/*
 * Reads zip archives through libzip, from a file or from bytes in memory. Either way of opening
 * first closes the current archive and sets impl_ only on success, so a failed open leaves the
 * object closed. Entries are then listed by index or with the first/next cursor, and read through
 * a ZipEntryReader, which entryData() drains into a string.
 */
#include "engine/platform/ZipArchive.h"

#include <zip.h>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace eng {

struct ZipArchive::Impl {
    zip_t* archive = nullptr;
    // libzip reads from this buffer without copying it, so it must stay unchanged while the
    // archive is open. The destructor body discards the archive before the members are destroyed,
    // which keeps that order right.
    std::string bytes;  // backing store of an archive opened from memory
    std::string label;  // file name or "(memory)" for log lines
    // -1 until firstEntryName() is called; nextEntryName() returns an empty name until then.
    zip_int64_t cursor = -1;

    ~Impl() {
        if (archive) zip_discard(archive);
    }
};

// Defaulted here rather than in the class because destroying the unique_ptr needs the complete
// Impl.
ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;

namespace {

std::string errorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

bool ZipArchive::openFile(std::string_view path) {
    close();
    const std::string full = Files::fullPath(path);
    // libzip takes an empty file for an archive without entries; for a reader it is no archive
    // at all (an empty zip still has its 22-byte end record).
    if (Files::size(full) == 0) {
        Log::print("ZipArchive: cannot open %s: empty file", full.c_str());
        return false;
    }
    int code = 0;
    // Consistency checks catch a truncated or patched central directory at open time.
    zip_t* za = zip_open(full.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        Log::print("ZipArchive: cannot open %s: %s", full.c_str(), errorText(code).c_str());
        return false;
    }
    impl_ = std::make_unique<Impl>();
    impl_->archive = za;
    impl_->label = full;
    return true;
}

bool ZipArchive::openBytes(std::string_view bytes) {
    return adoptBytes(std::string(bytes));
}

std::string_view ZipArchive::bytes() const {
    if (!isOpen()) return {};
    // The view points into the archive's own storage and dies with close() or the next open. It is
    // empty for an archive opened from a file.
    return impl_->bytes;
}

bool ZipArchive::adoptBytes(std::string&& bytes) {
    close();
    // Checked before the move, so the caller keeps its string in this case; after any later
    // failure the bytes are gone.
    if (bytes.empty()) {
        Log::line("ZipArchive: cannot open archive from memory: no data");
        return false;
    }
    auto impl = std::make_unique<Impl>();
    // The bytes reach their final place before libzip gets their address. A short string keeps its
    // characters inside the object, so moving it afterwards would leave the source pointing at the
    // old place.
    impl->bytes = std::move(bytes);
    impl->label = "(memory)";
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which belongs to Impl.
    zip_source_t* source = zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &error);
    if (!source) {
        Log::print("ZipArchive: cannot read archive from memory: %s", zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        Log::print("ZipArchive: cannot open archive from memory: %s", zip_error_strerror(&error));
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it, and freeing it here would be a double free. The message is logged first because it
        // lives in the error object.
        zip_source_free(source);
        zip_error_fini(&error);
        return false;
    }
    zip_error_fini(&error);
    impl->archive = za;
    impl_ = std::move(impl);
    return true;
}

bool ZipArchive::isOpen() const {
    return impl_ && impl_->archive;
}

void ZipArchive::close() {
    impl_.reset();
}

int64_t ZipArchive::entryCount() const {
    if (!isOpen()) return 0;
    const zip_int64_t n = zip_get_num_entries(impl_->archive, 0);
    return n < 0 ? 0 : n;
}

std::string ZipArchive::entryName(int64_t index) const {
    if (!isOpen() || index < 0 || index >= entryCount()) return {};
    // Raw names are the bytes stored in the archive, with no charset conversion. The lookup by
    // name uses the same flag, so a name returned here can be passed back to openEntry().
    const char* name = zip_get_name(impl_->archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    return name ? std::string(name) : std::string();
}

std::string ZipArchive::firstEntryName() {
    if (!isOpen()) return {};
    impl_->cursor = 0;
    return entryName(0);
}

std::string ZipArchive::nextEntryName() {
    if (!isOpen() || impl_->cursor < 0) return {};
    // The cursor stops at the entry count. With 2 entries it goes 0, 1, 2, and at 2 each further
    // call returns an empty name. An entry whose stored name is empty looks the same as the end.
    if (impl_->cursor < entryCount()) ++impl_->cursor;
    return entryName(impl_->cursor);
}

ZipEntryReader ZipArchive::openEntry(int64_t index, std::string_view password) {
    if (!isOpen()) {
        Log::line("ZipArchive: no archive open");
        return {};
    }
    if (index < 0 || index >= entryCount()) {
        Log::print("ZipArchive: no entry %lld in %s", static_cast<long long>(index), impl_->label.c_str());
        return {};
    }
    // An entry whose flags name an encryption this reader cannot undo is refused here: opening
    // it anyway fails inside the zip library after it has allocated the entry's reading chain,
    // which it then never frees.
    zip_stat_t st;
    zip_stat_init(&st);
    // If the stat call fails, the entry is not refused here; the open below then reports the
    // error.
    if (zip_stat_index(impl_->archive, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
        !zip_encryption_method_supported(st.encryption_method, 0)) {
        Log::print("ZipArchive: entry %s of %s uses an unsupported encryption", entryName(index).c_str(),
                   impl_->label.c_str());
        return {};
    }
    const std::string pw(password);
    zip_file_t* file = zip_fopen_index_encrypted(impl_->archive, static_cast<zip_uint64_t>(index), 0,
                                                 pw.empty() ? nullptr : pw.c_str());
    if (!file) {
        Log::print("ZipArchive: cannot open entry %s of %s: %s", entryName(index).c_str(),
                   impl_->label.c_str(), zip_strerror(impl_->archive));
        return {};
    }
    return ZipEntryReader(file);
}

ZipEntryReader ZipArchive::openEntry(std::string_view name, std::string_view password) {
    if (!isOpen()) {
        Log::line("ZipArchive: no archive open");
        return {};
    }
    const std::string n(name);
    const zip_int64_t index = zip_name_locate(impl_->archive, n.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        Log::print("ZipArchive: no entry %s in %s", n.c_str(), impl_->label.c_str());
        return {};
    }
    return openEntry(static_cast<int64_t>(index), password);
}

// The flag in ok tells an empty entry from a failure, since both return an empty string. It turns
// true only after read() has returned 0 at the end, so data read before an error is dropped, never
// returned in part.
std::string ZipArchive::entryData(std::string_view name, std::string_view password, bool* ok) {
    if (ok) *ok = false;
    ZipEntryReader reader = openEntry(name, password);
    if (!reader.isOpen()) return {};
    std::string data;
    char buffer[8192];
    for (;;) {
        const int64_t n = reader.read(buffer, sizeof buffer);
        if (n < 0) return {};
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    if (ok) *ok = true;
    return data;
}

}  // namespace eng
