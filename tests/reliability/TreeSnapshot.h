#pragma once
// Names, kinds, modes, sizes and modification times of every entry under a folder (links not
// followed), to show that an operation left a tree exactly as it was.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

struct TreeSnapshot {
    struct Entry {
        mode_t mode = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        std::string linkTarget;
        bool operator==(const Entry&) const = default;
    };
    std::map<std::string, Entry> entries;

    // Everything under `dir`, leaving out the subtree `skip` (the folder allowed to change).
    static TreeSnapshot take(const std::filesystem::path& dir, const std::filesystem::path& skip = {}) {
        namespace fs = std::filesystem;
        TreeSnapshot s;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (!skip.empty() && it->path() == skip) {
                it.disable_recursion_pending();
                continue;
            }
            struct stat st {};
            if (lstat(it->path().c_str(), &st) != 0) continue;
            Entry e;
            e.mode = st.st_mode;
            e.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
            e.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
            if (S_ISLNK(st.st_mode)) e.linkTarget = fs::read_symlink(it->path(), ec).string();
            s.entries[fs::relative(it->path(), dir).string()] = e;
        }
        return s;
    }

    // Names that differ between two snapshots, for the failure message.
    static std::string diff(const TreeSnapshot& a, const TreeSnapshot& b) {
        std::string out;
        for (const auto& [name, e] : a.entries) {
            auto it = b.entries.find(name);
            if (it == b.entries.end())
                out += " -" + name;
            else if (!(it->second == e))
                out += " ~" + name;
        }
        for (const auto& [name, e] : b.entries)
            if (!a.entries.count(name)) out += " +" + name;
        return out;
    }
};
