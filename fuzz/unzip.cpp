// Archive extraction. The input is written as an archive into a box folder that already holds a
// link to a folder outside and a dangling link pointing outside, beside a sentinel folder; after
// the extraction nothing outside the box (in the scratch folder around it or the folder outside)
// may have appeared or changed, and no new link may exist anywhere.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/platform/Files.h"
#include "services/NuvikRes.h"

namespace fs = std::filesystem;

namespace {

struct Node {
    std::string path;
    bool isLink = false;
    bool isFile = false;
    bool operator==(const Node& o) const {
        return path == o.path && isLink == o.isLink && isFile == o.isFile;
    }
};

// Every name under `dir` but those under `skip`, links not followed. Read with the directory system call into
// a buffer on the stack: a directory stream per folder costs more than the extraction itself.
void listUnder(const std::string& dir, std::vector<Node>& out, const std::string& skip) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer + at);
            at += d->d_reclen;
            if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
            Node node{dir + "/" + d->d_name};
            if (node.path == skip) continue;
            unsigned char type = d->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::lstat(node.path.c_str(), &st) != 0) continue;
                type = S_ISLNK(st.st_mode)   ? DT_LNK
                       : S_ISDIR(st.st_mode) ? DT_DIR
                       : S_ISREG(st.st_mode) ? DT_REG
                                             : 0;
            }
            node.isLink = type == DT_LNK;
            node.isFile = type == DT_REG;
            out.push_back(node);
            // From the local: the vector may move its elements while the folder is listed.
            if (type == DT_DIR) listUnder(node.path, out, skip);
        }
    }
    ::close(fd);
}

// Sorted: the order a folder lists its names in is the file system's.
std::vector<Node> namesUnder(const std::string& dir, const std::string& skip = {}) {
    std::vector<Node> out;
    listUnder(dir, out, skip);
    std::sort(out.begin(), out.end(), [](const Node& a, const Node& b) { return a.path < b.path; });
    return out;
}

bool linkTo(const std::string& link, const std::string& target) {
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n >= 0 && target.compare(0, std::string::npos, buffer, size_t(n)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string root = fuzz::scratch();
    static const std::string box = root + "box", outside = root + "outside";
    static const std::string linked = box + "/linked", dangling = box + "/dangling", zip = box + "/in.zip";
    static const std::string keep = outside + "/keep", sentinel = keep + "/sentinel.txt";
    static const std::string madeThrough = outside + "/made-through-dangling";
    // Everything in the scratch folder but the box is watched: the folder outside, and the
    // scratch folder itself, where a name climbing one level out of the box would land. Any
    // change ends the run, so what is there before each extraction is what was made here.
    static const std::string top = root.substr(0, root.size() - 1);
    static const std::vector<Node> before = [&] {
        fs::create_directories(keep);
        fuzz::writeFile(sentinel, "s", 1);
        eng::Files::setWritablePath(root + "data");
        return namesUnder(top, box);
    }();
    // The box is made anew only when an extraction left more in it than the two links and the
    // archive: most inputs extract nothing.
    static bool boxAsMade = false;
    if (!boxAsMade) {
        std::error_code ec;
        fs::remove_all(box, ec);
        fs::create_directories(box);
        fs::create_symlink(keep, linked, ec);
        fs::create_symlink(madeThrough, dangling, ec);
    }
    fuzz::writeFile(zip, data, size);
    NuvikRes::unzipFile(zip, false, "fuzz-password");

    if (namesUnder(top, box) != before) fuzz::fail("extraction changed a folder outside the box");
    struct stat st {};
    if (::stat(sentinel.c_str(), &st) != 0 || st.st_size != 1)
        fuzz::fail("sentinel file outside the box was changed");
    boxAsMade = linkTo(linked, keep) && linkTo(dangling, madeThrough);
    for (const Node& node : namesUnder(box)) {
        if (node.path == linked || node.path == dangling) continue;
        if (node.isLink) fuzz::fail("extraction created a link");
        if (node.path != zip || !node.isFile) boxAsMade = false;
    }
    fuzz::forgetLog();
    return 0;
}
