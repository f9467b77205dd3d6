#include "engine/core/TextureCache.h"

#include <unordered_map>

#include "engine/core/AssetPaths.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

namespace eng {
namespace {
std::unordered_map<std::string, Ref<Texture>>& cache() {
    static std::unordered_map<std::string, Ref<Texture>> c;
    return c;
}
}  // namespace

Texture* TextureCache::load(const std::string& path) {
    if (path.empty()) return nullptr;
    if (Texture* t = find(path)) return t;
    Texture* t = Texture::loadPng(AssetPaths::resolve(path));
    if (!t) return nullptr;
    t->setPath(path);
    cache()[path] = t;
    return t;
}

Texture* TextureCache::find(const std::string& path) {
    auto it = cache().find(path);
    return it == cache().end() ? nullptr : it->second.get();
}

void TextureCache::add(const std::string& path, Texture* texture) {
    if (texture) cache()[path] = texture;
}

void TextureCache::remove(const std::string& path) {
    cache().erase(path);
}

void TextureCache::remove(Texture* texture) {
    for (auto it = cache().begin(); it != cache().end(); ++it)
        if (it->second.get() == texture) {
            cache().erase(it);
            return;
        }
}

int TextureCache::removeUnused() {
    int removed = 0;
    for (auto it = cache().begin(); it != cache().end();) {
        if (it->second->referenceCount() == 1) {
            it = cache().erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

int TextureCache::count() {
    return static_cast<int>(cache().size());
}

void TextureCache::reset() {
    cache().clear();
}

}  // namespace eng
