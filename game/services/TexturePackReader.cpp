/*
 * Loads and unloads sprite sheets through the engine's frame cache, and keeps its own set of list
 * paths so that sheets added by other code are neither reported nor removed here.
 */
#include "services/TexturePackReader.h"

#include <set>

#include "engine/core/SpriteFrameCache.h"

namespace {

// The packs loaded through this reader (the frame cache may hold other sheets too).
std::set<std::string>& packs() {
    static std::set<std::string> p;
    return p;
}

}  // namespace

bool TexturePackReader::load(const std::string& listPath, const std::string& texturePath) {
    if (!eng::SpriteFrameCache::addSheet(listPath, texturePath)) return false;
    packs().insert(listPath);
    return true;
}

bool TexturePackReader::isLoaded(const std::string& listPath) {
    // Both are asked because the frame cache can be reset on its own, which leaves the path in
    // this set.
    return packs().count(listPath) != 0 && eng::SpriteFrameCache::hasSheet(listPath);
}

void TexturePackReader::unload(const std::string& listPath) {
    if (packs().erase(listPath) == 0) return;
    eng::SpriteFrameCache::removeSheet(listPath);
}

std::vector<std::string> TexturePackReader::frameNames(const std::string& listPath) {
    return isLoaded(listPath) ? eng::SpriteFrameCache::sheetFrames(listPath) : std::vector<std::string>{};
}

void TexturePackReader::reset() {
    packs().clear();
}
