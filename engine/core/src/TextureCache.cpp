/*
 * Keeps loaded textures by path, so loading a cached path again returns the same object. A miss
 * resolves the file, makes room in TextureBudget, loads the PNG and stores it. Lookups and
 * additions stamp the entry from a shared counter, and both eviction loops drop the oldest stamps
 * first. The cache's own budget is separate from TextureBudget: it is the size removeUnused trims
 * the idle textures down to.
 */
#include "engine/core/TextureCache.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/AssetPaths.h"
#include "engine/core/PngHeader.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"
#include "engine/core/TextureBudget.h"

namespace eng {
namespace {

struct Entry {
    Ref<Texture> texture;
    unsigned long lastUse = 0;
};

struct State {
    std::unordered_map<std::string, Entry> entries;
    unsigned long uses = 0;
    size_t budget = TextureCache::kDefaultBudget;
};

State& st() {
    static State s;
    return s;
}

bool unused(const Entry& e) {
    // The cache's own Ref accounts for one reference, so a count of one means nothing else holds
    // the texture.
    return e.texture->referenceCount() == 1;
}

// Unused pictures kept for a later visit must never be why a picture in use cannot load: when
// the new one's pixels would pass the texture budget, the oldest unused ones make room first.
void makeRoomFor(const std::string& file) {
    const PngHeader h = PngHeader::readFile(file);
    // loadPng refuses a picture over the side limit, so no cached texture is given up for it.
    if (!h.fits(Texture::kMaxSide)) return;
    // Four bytes a pixel, widened to 64 bits before multiplying: 1024 by 1024 needs 4194304 bytes.
    const int64_t need = int64_t(h.width) * h.height * 4;
    if (TextureBudget::inUse() + need <= TextureBudget::limit()) return;
    auto& m = st().entries;
    std::vector<std::unordered_map<std::string, Entry>::iterator> idle;
    for (auto it = m.begin(); it != m.end(); ++it)
        if (unused(it->second)) idle.push_back(it);
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : idle) {
        if (TextureBudget::inUse() + need <= TextureBudget::limit()) return;
        // Erasing from an unordered_map leaves the other collected iterators valid. The texture's
        // destructor returns its bytes to TextureBudget, so the next check sees the room gained.
        m.erase(it);
    }
}

}  // namespace

Texture* TextureCache::load(const std::string& path) {
    if (path.empty()) return nullptr;
    if (Texture* t = find(path)) return t;
    const std::string file = AssetPaths::resolve(path);
    makeRoomFor(file);
    Texture* t = Texture::loadPng(file);
    if (!t) return nullptr;
    // loadPng stored the resolved file name; this puts back the path the caller used, which is
    // also the cache key.
    t->setPath(path);
    add(path, t);
    return t;
}

Texture* TextureCache::find(const std::string& path) {
    auto it = st().entries.find(path);
    if (it == st().entries.end()) return nullptr;
    // A lookup counts as a use and moves the entry to the back of the eviction order.
    it->second.lastUse = ++st().uses;
    return it->second.texture.get();
}

void TextureCache::add(const std::string& path, Texture* texture) {
    if (texture) st().entries[path] = Entry{texture, ++st().uses};
}

void TextureCache::remove(const std::string& path) {
    st().entries.erase(path);
}

void TextureCache::remove(Texture* texture) {
    auto& m = st().entries;
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it->second.texture.get() == texture) {
            m.erase(it);
            return;
        }
}

int TextureCache::removeUnused() {
    auto& m = st().entries;
    std::vector<std::unordered_map<std::string, Entry>::iterator> idle;
    size_t bytes = 0;
    for (auto it = m.begin(); it != m.end(); ++it)
        if (unused(it->second)) {
            idle.push_back(it);
            bytes += it->second.texture->memoryBytes();
        }
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    int removed = 0;
    for (auto it : idle) {
        // With a budget of 10 MiB and idle textures of 6, 5 and 4 MiB from oldest to newest,
        // dropping the first takes 15 down to 9 and the loop stops.
        if (bytes <= st().budget) break;
        // The size is read before the erase, which destroys the texture.
        bytes -= it->second.texture->memoryBytes();
        m.erase(it);
        ++removed;
    }
    return removed;
}

void TextureCache::setBudget(size_t bytes) {
    st().budget = bytes;
}

size_t TextureCache::budget() {
    return st().budget;
}

size_t TextureCache::unusedBytes() {
    size_t bytes = 0;
    for (const auto& [path, e] : st().entries)
        if (unused(e)) bytes += e.texture->memoryBytes();
    return bytes;
}

int TextureCache::count() {
    return static_cast<int>(st().entries.size());
}

void TextureCache::reset() {
    st().entries.clear();
    st().uses = 0;
    st().budget = kDefaultBudget;
}

}  // namespace eng
