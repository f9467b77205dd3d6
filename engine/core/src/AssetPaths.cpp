/*
 * Turns asset paths into file paths from one shared state, built on first use and replaced by
 * reset().
 */
#include "engine/core/AssetPaths.h"

#include <unistd.h>

#include <climits>

namespace eng {
namespace {

std::string defaultRoot() {
    // The asset tree sits beside the binary.
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "assets/";
    std::string exe(buf, size_t(n));
    const size_t slash = exe.rfind('/');
    // For a binary at /opt/game/run this gives /opt/game/assets/.
    return (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/assets/";
}

struct State {
    std::string root = defaultRoot();
    AssetPaths::Resolver resolver;
};

State& st() {
    static State s;
    return s;
}

}  // namespace

void AssetPaths::setRoot(const std::string& dir) {
    st().root = dir;
    if (!st().root.empty() && st().root.back() != '/') st().root += '/';
}

const std::string& AssetPaths::root() {
    return st().root;
}

void AssetPaths::setResolver(Resolver r) {
    st().resolver = std::move(r);
}

// A resolver gets the path first, even an empty or absolute one; otherwise those two come back
// unchanged.
std::string AssetPaths::resolve(const std::string& path) {
    if (st().resolver) return st().resolver(path);
    if (path.empty() || path[0] == '/') return path;
    return st().root + path;
}

void AssetPaths::reset() {
    st() = State();
}

}  // namespace eng
