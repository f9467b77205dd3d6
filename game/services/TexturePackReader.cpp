#include "services/TexturePackReader.h"

#include <cstdio>
#include <map>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"

namespace {

std::map<std::string, std::vector<std::string>>& packs() {
    static std::map<std::string, std::vector<std::string>> p;
    return p;
}

// The value element that follows <key>name</key> inside a <dict>.
pugi::xml_node valueOf(pugi::xml_node dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.child_value()) == key) return k.next_sibling();
    }
    return {};
}

// "{{x,y},{w,h}}"
bool parseRect(const char* text, eng::Rect& out) {
    float x, y, w, h;
    if (std::sscanf(text, " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) != 4) return false;
    if (w < 0 || h < 0) return false;
    out = eng::Rect(x, y, w, h);
    return true;
}

struct Frame {
    std::string name;
    eng::Rect rect;
    bool rotated = false;
};

}  // namespace

bool TexturePackReader::load(const std::string& listPath, const std::string& texturePath) {
    const std::string text = eng::Files::readText(listPath);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        eng::Log::print("TexturePackReader: %s is not a frame list (%s)", listPath.c_str(),
                        parsed.description());
        return false;
    }
    const pugi::xml_node frames = valueOf(doc.child("plist").child("dict"), "frames");
    if (std::string(frames.name()) != "dict") {
        eng::Log::print("TexturePackReader: %s has no frames", listPath.c_str());
        return false;
    }
    std::vector<Frame> found;
    bool anyRotated = false;
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node info = k.next_sibling();
        if (std::string(info.name()) != "dict") continue;
        Frame f;
        f.name = k.child_value();
        pugi::xml_node rect = valueOf(info, "frame");
        if (!rect) rect = valueOf(info, "textureRect");
        if (!parseRect(rect.child_value(), f.rect)) {
            eng::Log::print("TexturePackReader: %s: frame %s has no readable rectangle", listPath.c_str(),
                            f.name.c_str());
            return false;
        }
        pugi::xml_node rotated = valueOf(info, "rotated");
        if (!rotated) rotated = valueOf(info, "textureRotated");
        f.rotated = std::string(rotated.name()) == "true";
        if (f.rotated) {
            // Stored turned by a quarter: the rectangle in the texture has width and height swapped.
            std::swap(f.rect.size.width, f.rect.size.height);
            anyRotated = true;
        }
        found.push_back(f);
    }
    eng::Texture* texture = eng::TextureCache::load(texturePath);
    if (!texture) {
        eng::Log::print("TexturePackReader: no texture %s for %s", texturePath.c_str(), listPath.c_str());
        return false;
    }
    if (anyRotated)
        eng::Log::print("TexturePackReader: %s holds rotated frames, shown as stored", listPath.c_str());
    std::vector<std::string>& names = packs()[listPath];
    names.clear();
    for (const Frame& f : found) {
        eng::SpriteFrameCache::add(f.name, eng::SpriteFrame::create(texture, f.rect));
        names.push_back(f.name);
    }
    return true;
}

bool TexturePackReader::isLoaded(const std::string& listPath) {
    return packs().count(listPath) != 0;
}

void TexturePackReader::unload(const std::string& listPath) {
    auto it = packs().find(listPath);
    if (it == packs().end()) return;
    for (const std::string& name : it->second) eng::SpriteFrameCache::remove(name);
    packs().erase(it);
}

std::vector<std::string> TexturePackReader::frameNames(const std::string& listPath) {
    auto it = packs().find(listPath);
    return it == packs().end() ? std::vector<std::string>{} : it->second;
}

void TexturePackReader::reset() {
    packs().clear();
}
