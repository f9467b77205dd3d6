#pragma once
// Textures by path. load() resolves the path through AssetPaths, decodes once and keeps the
// texture until removed; the cache holds one reference. The director calls removeUnused() once
// a scene has left, so pictures only the old scene showed do not pile up over a long session;
// a later load() reads such a picture again.
#include <string>

namespace eng {

class Texture;

class TextureCache {
  public:
    // nullptr when the file is missing or undecodable (not cached then).
    static Texture* load(const std::string& path);
    static Texture* find(const std::string& path);
    static void add(const std::string& path, Texture* texture);
    static void remove(const std::string& path);
    static void remove(Texture* texture);
    // Drops every texture that only the cache holds (no sprite, frame, emitter, atlas or Ref of
    // anyone else); returns how many went. Frames of a loaded sheet hold their texture, so a
    // sheet stays usable until its owner unloads it.
    static int removeUnused();
    static int count();
    static void reset();
};

}  // namespace eng
