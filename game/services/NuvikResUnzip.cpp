// NuvikRes: restoring the disguised resource archive and extracting it on a worker thread.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/ZipArchive.h"
#include "services/ArchiveDisguise.h"
#include "services/ArchiveEntryPath.h"
#include "services/EntryWriter.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"
#include "services/WholeEntryReader.h"
#include "services/ZipDirectory.h"
#include "services/ZipLinkEntries.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameLength = 511;
constexpr size_t kChunk = EntryWriter::kChunk;
// Whole files are handed to the writer once this much is gathered: one wake-up of the writing
// thread per batch of pictures rather than per file or chunk.
constexpr size_t kBatchBytes = 256u << 10;
constexpr size_t kBatchFiles = 64;
// The next entry is begun only once the writer has at most this much left to write, so that
// the progress counters name an entry close to the one reaching the disk.
constexpr size_t kMaxAhead = 256u << 10;

// True when `path`, with every link already on disk resolved, lies inside `base` (already
// resolved): the lexical check on the name cannot see a link that an earlier run or another
// program left in the writable folder.
bool inside(const fs::path& base, const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    auto b = base.begin(), f = full.begin();
    for (; b != base.end(); ++b, ++f) {
        if (b->empty()) continue;  // the trailing "" of a folder path
        if (f == full.end() || *b != *f) return false;
    }
    return true;
}

// The folders already checked in this extraction: entries share a handful of them.
class FolderCheck {
  public:
    explicit FolderCheck(const std::string& folder) {
        std::error_code ec;
        base_ = fs::weakly_canonical(fs::path(folder), ec);
        ok_ = !ec;
    }
    bool contains(const std::string& parent) {
        if (!ok_) return false;
        if (parent == last_) return true;
        if (!inside(base_, parent)) return false;
        last_ = parent;
        return true;
    }

  private:
    fs::path base_;
    std::string last_;
    bool ok_ = false;
};

// Streams one entry to the writer in chunks of at most 8192 bytes.
bool copyEntry(eng::ZipEntryReader& reader, EntryWriter& writer, const std::string& target, int entry) {
    if (!writer.begin(target, entry)) return false;
    char buffer[kChunk];
    for (;;) {
        const int64_t n = reader.read(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || !writer.write(buffer, size_t(n))) {
            writer.end();
            return false;
        }
    }
    return writer.end();
}

}  // namespace

bool NuvikRes::unzipFile(const std::string& zipPath, bool deleteAfter, const std::string& password) {
    unzDone.store(false, std::memory_order_release);
    const size_t sep = zipPath.find_last_of("/\\");
    if (sep == std::string::npos) return false;
    const std::string folder = zipPath.substr(0, sep + 1);

    // Read whole and kept once: the zip reader reads from the same bytes as the entries read
    // whole below, and seeks in memory instead of the file.
    eng::ZipArchive zip;
    std::optional<std::vector<ZipDirectory::Entry>> entries;
    std::optional<std::vector<int64_t>> links;
    {
        std::string bytes = eng::Files::readByteString(zipPath);
        entries = ZipDirectory::read(bytes);
        if (!zip.adoptBytes(std::move(bytes))) return false;
    }
    if (entries) links = ZipLinkEntries::of(*entries);
    if (!links) {
        eng::Log::line("NuvikRes::unzipFile: unreadable central directory, nothing extracted");
        return false;
    }
    FolderCheck folders(folder);
    EntryWriter writer;
    WholeEntryReader whole;
    const std::string_view bytes = zip.bytes();
    const int64_t total = zip.entryCount();
    // Our own reading of the directory is used only where it lists the same entries.
    const bool wholeReads = int64_t(entries->size()) == total;
    unzTotal.store(int32_t(total), std::memory_order_release);
    std::vector<EntryWriter::File> batch;
    size_t batchBytes = 0;
    auto flush = [&] {
        batchBytes = 0;
        if (batch.empty()) return true;
        return writer.writeFiles(std::exchange(batch, {}));
    };
    // The writer works behind the extraction: once it is done, a file of its that failed is an
    // earlier entry than the one being read, and the counters go back to it, so that they stop
    // at the entry that failed whichever thread saw it first.
    auto fail = [&] {
        flush();
        writer.finish();
        if (const int entry = writer.failedEntry(); entry > 0)
            unzProcessed.store(int32_t(entry), std::memory_order_release);
        return false;
    };

    std::string data;
    for (int64_t i = 0; i < total; ++i) {
        if (!writer.waitForBacklog(kMaxAhead)) return fail();
        unzProcessed.store(int32_t(i + 1), std::memory_order_release);
        std::string name = zip.entryName(i);
        if (name.empty()) return fail();
        if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
        const bool isLink = std::binary_search(links->begin(), links->end(), i);
        std::string target = folder + name;
        if (isLink || !ArchiveEntryPath::isContained(name) || !folders.contains(basename(target))) {
            eng::Log::print("NuvikRes::unzipFile: entry %lld (%s) would leave the folder, extraction stopped",
                            static_cast<long long>(i + 1), isLink ? "link" : "name");
            return fail();
        }
        if (eng::ZipArchive::isDirectoryName(name)) {
            if (!eng::Files::createDirectories(basename(target))) return fail();
            continue;
        }
        const std::string parent = basename(target);
        if (!eng::Files::isDirectory(parent) && !eng::Files::createDirectories(parent)) return fail();
        if (wholeReads && whole.read(bytes, (*entries)[size_t(i)], password, data)) {
            batchBytes += data.size();
            batch.push_back({std::move(target), int(i + 1), std::move(data)});
            data = {};
            if ((batchBytes >= kBatchBytes || batch.size() >= kBatchFiles) && !flush()) return fail();
            continue;
        }
        // Declined: the zip reader streams it, and reports what is wrong with it.
        if (!flush()) return fail();
        eng::ZipEntryReader reader = zip.openEntry(i, password);
        if (!reader.isOpen()) return fail();
        if (!copyEntry(reader, writer, target, int(i + 1))) return fail();
        reader.close();
    }
    if (!flush()) return fail();
    zip.close();
    if (!writer.finish()) return fail();  // every file written and closed
    if (deleteAfter) eng::Files::remove(zipPath);
    // Written last: a reader that sees true also sees the final counters and closed files.
    unzDone.store(true, std::memory_order_release);
    return true;
}

void NuvikRes::unzipResources() {
    respath = NuvikUserData::LoadStringData("resourcespath", "");
    const std::string writable = eng::Files::writablePath();
    if (respath.size() <= 4) {
        respath = writable + "Resources/";
        NuvikUserData::SaveStringData("resourcespath", respath);
    }
    const std::string passwordPiece = eng::Files::readText("internal/data/log_xs.bdc");
    const std::string restored = ArchiveDisguise::reveal(
        eng::Files::readByteString("internal/data/nuvik.app"), eng::BuildSettings::get("archive.marker"));
    const std::string zipPath = writable + "dat.zip";
    if (!eng::Files::write(zipPath, restored)) return;
    const std::string password = eng::BuildSettings::get("archive.password") + passwordPiece;
    // Detached on purpose: the splash polls the counters, and nothing needs the result.
    std::thread([zipPath, password] { unzipFile(zipPath, true, password); }).detach();
}
