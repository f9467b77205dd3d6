#pragma once
// Textures by path. load() resolves the path through AssetPaths, decodes once and keeps the
// texture until removed; the cache holds one reference.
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
    static int count();
    static void reset();
};

}  // namespace eng
