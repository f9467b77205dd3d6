#pragma once
// Textures by path. load() resolves the path through AssetPaths, reads once and keeps the
// texture until removed; the cache holds one reference. The director calls removeUnused() once
// a scene has left. Pictures nobody shows any more stay within a byte budget, the ones used
// longest ago going first, so a scene visited again finds its pictures decoded while memory
// over a long session stays bounded; a later load() reads a dropped picture again.
#include <cstddef>
#include <string>

namespace eng {

class Texture;

class TextureCache {
  public:
    // What unused pictures may hold in memory (decoded pixels, or the file until decoded): the
    // menu's, the chooser's and a continent's flags again, not every flag ever shown (48 MB did
    // not plateau under 150 MB in an hour's play in the window).
    static constexpr size_t kDefaultBudget = size_t(24) << 20;

    // nullptr when the file is missing or undecodable (not cached then).
    static Texture* load(const std::string& path);
    static Texture* find(const std::string& path);
    static void add(const std::string& path, Texture* texture);
    static void remove(const std::string& path);
    static void remove(Texture* texture);
    // Drops textures that only the cache holds (no sprite, frame, emitter, atlas or Ref of
    // anyone else), least recently loaded first, until those left fit the budget; returns how
    // many went. Frames of a loaded sheet hold their texture, so a sheet stays usable until its
    // owner unloads it.
    static int removeUnused();
    static void setBudget(size_t bytes);
    static size_t budget();
    // Memory held by the textures that only the cache holds.
    static size_t unusedBytes();
    static int count();
    // Empties the cache and restores the default budget.
    static void reset();
};

}  // namespace eng
