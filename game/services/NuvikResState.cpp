// NuvikRes: its state and the parts that need no engine node (resource root, path pieces,
// names, layout arithmetic, unpacking progress).
#include <cstdio>

#include "services/NuvikRes.h"
#include "services/NuvikUserData.h"

std::string NuvikRes::respath;
int32_t NuvikRes::mode = 0;
bool NuvikRes::USING_DOUBLE_RESOURCES = false;
std::vector<NuvikRes::preloadedSkeletonData> NuvikRes::preloadPool;
std::atomic<bool> NuvikRes::unzDone{false};
std::atomic<int32_t> NuvikRes::unzTotal{0};
std::atomic<int32_t> NuvikRes::unzProcessed{0};

// Loading goes through NuvikUserData, which throws while its key is unset, so as long as the root
// is short this must not be called before NuvikUserData::init.
std::string NuvikRes::getResourcesPath() {
    // A root of four characters or fewer is no real folder: ask the store again, so a root
    // stored by an unpacking is picked up.
    if (respath.size() <= 4) respath = NuvikUserData::LoadStringData("resourcespath", "");
    return respath;
}

// Returns the folder part without its closing separator, not the last piece: "a/b/c.png" and
// "a/b/" both give "a/b". unzipFile relies on the second form to create the folder of a directory
// entry. A path with no separator comes back whole.
std::string NuvikRes::basename(const std::string& path) {
    const size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos) return path;
    return path.substr(0, sep);
}

eng::Vec2 NuvikRes::getButtonPosition(eng::Size size, int pressAlign) {
    // Offsets are a tenth of the size, or half of that for the mid values: at 1000 by 500, fullX
    // is 100, midX 50, fullY 50 and midY 25.
    const float w = size.width, h = size.height;
    const float midX = (w - 0.9f * w) * 0.5f, midY = (h - 0.9f * h) * 0.5f;
    const float fullX = w - 0.9f * w, fullY = h - 0.9f * h;
    switch (pressAlign) {
        case 0:
            return {midX, midY};
        case 1:
            return {midX, fullY};
        case 2:
            return {fullX, fullY};
        case 3:
            return {fullX, midY};
        case 4:
            return {fullX, 0};
        case 5:
            return {midX, 0};
        case 6:
            return {0, 0};
        case 7:
            return {0, midY};
        default:
            return {0, fullY};
    }
}

std::string NuvikRes::_setSpineDirIfNotExist(const std::string& name) {
    if (name.compare(0, 6, "spine/") == 0 && name.size() >= 6) return name;
    return "spine/" + name;
}

std::string NuvikRes::_removeSpExtensionIfExist(const std::string& name) {
    auto endsWith = [&](const std::string& ext) {
        return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (endsWith(".json")) return name.substr(0, name.size() - 5);
    if (endsWith(".atlas")) return name.substr(0, name.size() - 6);
    return name;
}

std::string NuvikRes::skeletonKey(const std::string& name) {
    // One key serves a skeleton and both its files: "hero.json", "hero.atlas" and "spine/hero" all
    // become "spine/hero".
    return _removeSpExtensionIfExist(_setSpineDirIfNotExist(name));
}

std::string NuvikRes::getUnzipProgress() {
    const int32_t total = unzTotal.load(std::memory_order_acquire);
    const int32_t processed = unzProcessed.load(std::memory_order_acquire);
    // unzipFile raises the count before it extracts an entry, so this can read "(done)" while the
    // last one is still being written; getUnzIsDone tells when the files are closed.
    if (total > 0 && total == processed) return "(done)";
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d/%d)", processed, total);
    return buf;
}

bool NuvikRes::getUnzIsDone() {
    return unzDone.load(std::memory_order_acquire);
}
