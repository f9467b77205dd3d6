// NuvikRes: restoring the disguised resource archive and extracting it on a worker thread.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Files.h"
#include "engine/platform/ZipArchive.h"
#include "services/ArchiveDisguise.h"
#include "services/ArchiveEntryPath.h"
#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"
#include "services/ZipLinkEntries.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxNameLength = 511;
constexpr size_t kChunk = 8192;
constexpr size_t kOutBuffer = 1 << 16;

// True when `target`, with every link already on disk resolved, lies inside `folder`: the
// lexical check on the name cannot see a link that an earlier run or another program left in
// the writable folder.
bool staysInside(const fs::path& folder, const std::string& target) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(fs::path(target), ec);
    if (ec) return false;
    auto b = base.begin(), f = full.begin();
    for (; b != base.end(); ++b, ++f) {
        if (b->empty()) continue;  // the trailing "" of a folder path
        if (f == full.end() || *b != *f) return false;
    }
    return true;
}

bool copyEntry(eng::ZipEntryReader& reader, const std::string& target) {
    // Never through a link at the target itself: a dangling one passes the containment check
    // (there is nothing on disk to resolve it to) and would create its target outside.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        eng::Log::print("NuvikRes::unzipFile: cannot write %s (%s)", target.c_str(), std::strerror(errno));
        return false;
    }
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        return false;
    }
    // Pictures are tens of kilobytes: one write per picture instead of one per chunk.
    static thread_local std::vector<char> outBuffer(kOutBuffer);
    std::setvbuf(out, outBuffer.data(), _IOFBF, outBuffer.size());
    char buffer[kChunk];
    bool ok = true;
    for (;;) {
        const int64_t n = reader.read(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || std::fwrite(buffer, 1, size_t(n), out) != size_t(n)) {
            ok = false;
            break;
        }
    }
    if (std::fclose(out) != 0) ok = false;
    return ok;
}

}  // namespace

bool NuvikRes::unzipFile(const std::string& zipPath, bool deleteAfter, const std::string& password) {
    unzDone.store(false, std::memory_order_release);
    const size_t sep = zipPath.find_last_of("/\\");
    if (sep == std::string::npos) return false;
    const std::string folder = zipPath.substr(0, sep + 1);

    eng::ZipArchive zip;
    if (!zip.openFile(zipPath)) return false;
    const auto links = ZipLinkEntries::scan(zipPath);
    if (!links) {
        eng::Log::line("NuvikRes::unzipFile: unreadable central directory, nothing extracted");
        return false;
    }
    const int64_t total = zip.entryCount();
    unzTotal.store(int32_t(total), std::memory_order_release);

    for (int64_t i = 0; i < total; ++i) {
        unzProcessed.store(int32_t(i + 1), std::memory_order_release);
        std::string name = zip.entryName(i);
        if (name.empty()) return false;
        if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
        const bool isLink = std::binary_search(links->begin(), links->end(), i);
        const std::string target = folder + name;
        if (isLink || !ArchiveEntryPath::isContained(name) || !staysInside(folder, target)) {
            eng::Log::print("NuvikRes::unzipFile: entry %lld (%s) would leave the folder, extraction stopped",
                            static_cast<long long>(i + 1), isLink ? "link" : "name");
            return false;
        }
        if (eng::ZipArchive::isDirectoryName(name)) {
            if (!eng::Files::createDirectories(basename(target))) return false;
            continue;
        }
        const std::string parent = basename(target);
        if (!eng::Files::isDirectory(parent) && !eng::Files::createDirectories(parent)) return false;
        eng::ZipEntryReader reader = zip.openEntry(i, password);
        if (!reader.isOpen()) return false;
        if (!copyEntry(reader, target)) return false;
        reader.close();
    }
    zip.close();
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
    const std::string restored = ArchiveDisguise::reveal(eng::Files::readByteString("internal/data/nuvik.app"),
                                                         eng::BuildSettings::get("archive.marker"));
    const std::string zipPath = writable + "dat.zip";
    if (!eng::Files::write(zipPath, restored)) return;
    const std::string password = eng::BuildSettings::get("archive.password") + passwordPiece;
    // Detached on purpose: the splash polls the counters, and nothing needs the result.
    std::thread([zipPath, password] { unzipFile(zipPath, true, password); }).detach();
}
