#include "engine/platform/Leftovers.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/base/Log.h"

namespace eng {

std::string Leftovers::ownName(std::string_view prefix) {
    return std::string(prefix) + std::to_string(::getpid());
}

long Leftovers::processOf(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    long pid = 0;
    size_t i = prefix.size();
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        // Checked before the multiplication, so pid never exceeds 1000000009 and fits a 32-bit
        // long and pid_t.
        if (pid > 100000000) return 0;  // no process id is that long
        pid = pid * 10 + (name[i] - '0');
    }
    // Digits must end the name or be followed by '-': with prefix "t-", "t-12" and "t-12-wal" give
    // 12, "t-12x" gives 0.
    if (i == prefix.size() || (i < name.size() && name[i] != '-')) return 0;
    return pid;
}

bool Leftovers::processExists(long pid) {
    if (pid <= 0) return false;
    if (pid == long(::getpid())) return true;
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

namespace {

// Removes the files of `dir` whose name `prefixOf` gives a prefix for (empty: not one of ours)
// followed by the id of an ended process.
template <typename PrefixOf>
int removeEnded(const std::string& dir, PrefixOf prefixOf) {
    namespace fs = std::filesystem;
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string_view prefix = prefixOf(name);
        const long pid = prefix.empty() ? 0 : Leftovers::processOf(name, prefix);
        if (pid == 0 || Leftovers::processExists(pid)) continue;
        // A link is removed itself, never what it points at.
        std::error_code kindError;
        const fs::file_status kind = entry.symlink_status(kindError);
        if (kindError || fs::is_directory(kind)) continue;
        std::error_code removeError;
        if (fs::remove(entry.path(), removeError)) {
            ++removed;
        } else if (removeError) {
            Log::print("Leftovers: cannot remove %s: %s", entry.path().c_str(),
                       removeError.message().c_str());
        }
    }
    return removed;
}

}  // namespace

int Leftovers::removeOfEndedProcesses(const std::string& dir, std::string_view prefix) {
    return removeEnded(dir, [prefix](const std::string&) { return prefix; });
}

int Leftovers::removeMarkedOfEndedProcesses(const std::string& dir, std::string_view marker) {
    return removeEnded(dir, [marker](const std::string& name) {
        const size_t at = name.rfind(marker);
        return at == std::string::npos ? std::string_view() : std::string_view(name).substr(0, at + marker.size());
    });
}

}  // namespace eng
