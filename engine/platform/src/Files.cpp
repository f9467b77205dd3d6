/*
 * Resolves game file names and carries out file reads, writes and folder work on POSIX calls and
 * std::filesystem. Relative names given to the lookup and read calls pass through fullPath(),
 * which puts the asset root in front, while writablePath() supplies the folder for the game's own
 * data. Both roots sit in one mutex-guarded object, where an empty string means that no folder has
 * been chosen yet. Most failures are logged here and come back as false, -1 or an empty result.
 */
#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/Leftovers.h"
#include "engine/platform/WritableSync.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

struct Roots {
    std::mutex mutex;
    std::string asset;     // empty = default
    std::string writable;  // empty = default
};

// Built on first use, so code that runs during static initialisation elsewhere can already call
// in.
Roots& roots() {
    static Roots r;
    return r;
}

// An empty name stays empty instead of becoming "/", so setting a root to "" selects the default
// and not the file system's root.
std::string withSlash(std::string_view dir) {
    std::string s(dir);
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

std::string defaultWritable() {
    // XDG: $XDG_DATA_HOME, else ~/.local/share; an unset HOME falls back to the temp folder so
    // the game still runs (and says where it keeps its data).
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute value counts: with XDG_DATA_HOME=data and HOME=/home/u the result is
    // /home/u/.local/share/kipra-bendera/.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        base = fs::temp_directory_path().string();
        Log::print("Files: no HOME, keeping data under %s", base.c_str());
    }
    return withSlash(base) + "kipra-bendera/";
}

// Keeps the temporary names of concurrent writes to one target apart within this process.
std::atomic<unsigned> g_tempCounter{0};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write() may accept only part of the data: if 60 of 100 bytes go out, the pointer moves
        // on by 60 and the loop sends the other 40. A signal that interrupts the call leads to a
        // retry, not a failure.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void Files::setAssetRoot(std::string_view dir) {
    Roots& r = roots();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.asset = withSlash(dir);
}

std::string Files::assetRoot() {
    Roots& r = roots();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.asset.empty()) return r.asset;
    }
    // The default is worked out again on every call and not stored, and the disk is asked after
    // the lock is released.
    return defaultAssetRoot(executableDirectory());
}

std::string Files::defaultAssetRoot(std::string_view binaryDir) {
    // An installed binary (P/bin or P/games) has its tree in P/share/kipra-bendera; a binary in
    // the build folder has it beside itself. The installed place is asked first so that an
    // installed copy never reaches into a build tree.
    const std::string dir = withSlash(binaryDir);
    // For a binary in /usr/bin this probes /usr/bin/../share/kipra-bendera/, and the canonical
    // form returned is /usr/share/kipra-bendera/ when no links are involved.
    const std::string installed = dir + "../share/kipra-bendera/";
    std::error_code ec;
    if (fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string() + "/";
    return dir + "assets/";
}

void Files::setWritablePath(std::string_view dir) {
    Roots& r = roots();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.writable = withSlash(dir);
}

std::string Files::writablePath() {
    Roots& r = roots();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Stored once computed, so later changes to the environment do not move the data folder
        // until reset(), and the temp folder notice is not repeated on each call.
        if (r.writable.empty()) r.writable = defaultWritable();
        path = r.writable;
    }
    std::error_code ec;
    // Checked on every call, so a folder deleted while the game runs is made again. The path is
    // returned even if that fails; callers learn of it when they use the path.
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (ec)
            Log::print("Files: cannot create the writable folder %s: %s", path.c_str(), ec.message().c_str());
    }
    return path;
}

std::string Files::fullPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    return assetRoot() + std::string(path);
}

bool Files::exists(std::string_view path) {
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(fullPath(path), ec);
}

bool Files::isDirectory(std::string_view path) {
    // An empty name would resolve to the asset root itself and wrongly count as a folder.
    if (path.empty()) return false;
    std::error_code ec;
    return fs::is_directory(fullPath(path), ec);
}

int64_t Files::size(std::string_view path) {
    if (path.empty()) return -1;
    struct stat st {};
    // -1 covers a missing file and anything that is not a regular file, which keeps 0 for a file
    // that is really empty.
    if (::stat(fullPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

// A failed read and an empty file both give an empty string; size() can tell them apart.
std::string Files::readByteString(std::string_view path) {
    const std::string full = fullPath(path);
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Log::print("Files: cannot read %s: %s", full.c_str(), std::strerror(errno));
        return {};
    }
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::print("Files: read error in %s: %s", full.c_str(), std::strerror(errno));
            // Drops what was read so far, so that a caller cannot take a truncated file for a
            // whole one.
            out.clear();
            break;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string Files::readText(std::string_view path) {
    return readByteString(path);
}

std::vector<uint8_t> Files::readBytes(std::string_view path) {
    const std::string s = readByteString(path);
    return {s.begin(), s.end()};
}

// Replaces the target in one step: the data goes to a temporary file that is renamed over the
// target only when complete, so a reader sees the old contents or the new, not a mixture.
bool Files::write(std::string_view path, std::string_view data) {
    const std::string target(path);
    if (target.empty() || target.back() == '/') {
        Log::print("Files: cannot write to %s: not a file name", target.c_str());
        return false;
    }
    const std::string dir = directoryOf(target);
    if (!dir.empty() && !createDirectories(dir)) return false;

    // Temporaries of this target left by a process killed mid-write (see Leftovers).
    const std::string name = target.substr(dir.size());
    Leftovers::removeOfEndedProcesses(dir.empty() ? std::string("./") : dir, name + ".tmp-");
    // The temporary file lives beside the target so that the rename stays on one file system.
    const std::string temp =
        Leftovers::ownName(target + ".tmp-") + "-" + std::to_string(g_tempCounter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::print("Files: cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    // The first failing step says why.
    int error = 0;
    // The flush comes before the rename, otherwise a crash could leave the target's name on data
    // that had not reached the disk.
    if (!writeAll(fd, data.data(), data.size()) || ::fsync(fd) != 0) error = errno;
    // Closed even after a failure, so the descriptor is not leaked; the earlier error is kept.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        Log::print("Files: cannot write %s: %s", target.c_str(), std::strerror(error));
        ::unlink(temp.c_str());
        return false;
    }
    WritableSync::afterWrite();
    return true;
}

bool Files::write(std::string_view path, const std::vector<uint8_t>& data) {
    return write(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

bool Files::remove(std::string_view path) {
    const std::string full = fullPath(path);
    if (::unlink(full.c_str()) != 0) {
        // A file that is already gone gives false too, but without a log line.
        if (errno != ENOENT) Log::print("Files: cannot remove %s: %s", full.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool Files::createDirectories(std::string_view path) {
    if (path.empty()) return false;
    const std::string full = fullPath(path);
    std::error_code ec;
    if (fs::is_directory(full, ec)) return true;
    fs::create_directories(full, ec);
    // When creation fails the second test is skipped, so the logged message is that of the
    // creation.
    if (ec || !fs::is_directory(full, ec)) {
        Log::print("Files: cannot create folder %s: %s", full.c_str(),
                   ec ? ec.message().c_str() : "not a folder");
        return false;
    }
    return true;
}

// An existing destination file is replaced. A move between file systems fails, since rename() does
// not copy.
bool Files::rename(std::string_view from, std::string_view to) {
    const std::string a = fullPath(from), b = fullPath(to);
    if (::rename(a.c_str(), b.c_str()) != 0) {
        Log::print("Files: cannot rename %s to %s: %s", a.c_str(), b.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Keeps the final slash: "a/b.txt" gives "a/" and "b.txt" gives "". write() relies on this when it
// cuts the folder off by length to get the bare name.
std::string Files::directoryOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string Files::executableDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return withSlash(exe.parent_path().string());
}

void Files::reset() {
    Roots& r = roots();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.asset.clear();
    r.writable.clear();
}

}  // namespace eng
