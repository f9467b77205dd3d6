/*
 * Keeps sprite frames by name and fills that table from XML frame sheets. addSheet parses the file
 * into a local list and loads the texture before it writes to the shared state, so a failed load
 * leaves no frames behind. A second table remembers which names each sheet brought in, and
 * removeSheet uses it to take them out again.
 */
#include "engine/core/SpriteFrameCache.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "engine/base/Log.h"
#include "engine/core/AssetPaths.h"
#include "engine/core/Ref.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/TextureCache.h"

namespace eng {
namespace {

struct State {
    std::unordered_map<std::string, Ref<SpriteFrame>> frames;
    std::map<std::string, std::vector<std::string>> sheets;  // sheet file -> its frame names
};

State& st() {
    static State s;
    return s;
}

// The value element that follows <key>name</key> inside a <dict>.
pugi::xml_node valueOf(pugi::xml_node dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        // Keys and values are siblings in a property list, so the value is the node right after
        // its key. A missing key gives a null node, whose name and text pugixml reports as empty
        // strings; the callers rely on that.
        if (std::string(k.child_value()) == key) return k.next_sibling();
    }
    return {};
}

// "{{x,y},{w,h}}"
bool parseRect(const char* text, Rect& out) {
    float x, y, w, h;
    // A blank in the format matches any run of white space, even none, so tight and spaced text
    // both read. The text {{2,4},{30,40}} gives x 2, y 4, w 30 and h 40.
    if (std::sscanf(text, " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) != 4) return false;
    if (w < 0 || h < 0) return false;
    out = Rect(x, y, w, h);
    return true;
}

struct SheetFrame {
    std::string name;
    Rect rect;
    bool rotated = false;
};

// Frame sheets are XML property lists: a "frames" dictionary whose entries give a "frame" (or
// "textureRect") rectangle and whether the frame is stored "rotated" (or "textureRotated").
// A sheet with an unreadable entry is refused whole.
bool parseSheet(const std::string& file, const std::string& xml, std::vector<SheetFrame>& out) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        Log::print("SpriteFrameCache: %s is not a frame sheet (%s)", file.c_str(), parsed.description());
        return false;
    }
    const pugi::xml_node frames = valueOf(doc.child("plist").child("dict"), "frames");
    if (std::string(frames.name()) != "dict") {
        Log::print("SpriteFrameCache: %s has no frames", file.c_str());
        return false;
    }
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node info = k.next_sibling();
        // An entry whose value is not a dictionary is skipped and does not make the sheet fail.
        if (std::string(info.name()) != "dict") continue;
        SheetFrame f;
        f.name = k.child_value();
        pugi::xml_node rect = valueOf(info, "frame");
        if (!rect) rect = valueOf(info, "textureRect");
        // With neither key present the text is empty, which parseRect refuses, so a missing
        // rectangle ends the same way as a malformed one.
        if (!parseRect(rect.child_value(), f.rect)) {
            Log::print("SpriteFrameCache: %s: frame %s has no readable rectangle", file.c_str(), f.name.c_str());
            return false;
        }
        pugi::xml_node rotated = valueOf(info, "rotated");
        if (!rotated) rotated = valueOf(info, "textureRotated");
        // A property list writes a boolean as an element named true or false, so the name is the
        // value. A missing key reads as not rotated.
        f.rotated = std::string(rotated.name()) == "true";
        out.push_back(std::move(f));
    }
    if (out.empty()) {
        Log::print("SpriteFrameCache: no frames in %s", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

void SpriteFrameCache::add(const std::string& name, SpriteFrame* frame) {
    // A null frame is ignored and leaves an existing entry alone; any other replaces what the name
    // held.
    if (frame) st().frames[name] = frame;
}

bool SpriteFrameCache::addSheet(const std::string& sheetFile, const std::string& texturePath) {
    // A known sheet is not read again, even if texturePath differs this time. Call removeSheet
    // first to load it anew.
    if (hasSheet(sheetFile)) return true;
    std::ifstream in(AssetPaths::resolve(sheetFile), std::ios::binary);
    if (!in) {
        Log::print("SpriteFrameCache: cannot open frame sheet %s", sheetFile.c_str());
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::vector<SheetFrame> frames;
    if (!parseSheet(sheetFile, buf.str(), frames)) return false;
    Texture* texture = TextureCache::load(texturePath);
    if (!texture) {
        Log::print("SpriteFrameCache: no texture %s for %s", texturePath.c_str(), sheetFile.c_str());
        return false;
    }
    bool anyRotated = false;
    std::vector<std::string> names;
    for (SheetFrame& f : frames) {
        // A rotated frame is stored turned by 90 degrees: its rectangle in the texture has the
        // width and height swapped. Frames have no rotation of their own, so it is shown as stored.
        if (f.rotated) {
            // A rotated frame listed as 30 by 40 covers 40 by 30 pixels of the texture.
            std::swap(f.rect.size.width, f.rect.size.height);
            anyRotated = true;
        }
        // If a name occurs twice, the later frame wins. A sprite showing the replaced frame keeps
        // it through its own reference.
        st().frames[f.name] = SpriteFrame::create(texture, f.rect);
        names.push_back(f.name);
    }
    if (anyRotated) Log::print("SpriteFrameCache: %s holds rotated frames, shown as stored", sheetFile.c_str());
    // Recorded last, because hasSheet takes this entry as proof that the sheet is loaded.
    st().sheets[sheetFile] = names;
    return true;
}

std::vector<std::string> SpriteFrameCache::sheetFrames(const std::string& sheetFile) {
    auto it = st().sheets.find(sheetFile);
    return it == st().sheets.end() ? std::vector<std::string>{} : it->second;
}

bool SpriteFrameCache::hasSheet(const std::string& sheetFile) {
    return st().sheets.count(sheetFile) > 0;
}

void SpriteFrameCache::removeSheet(const std::string& sheetFile) {
    auto it = st().sheets.find(sheetFile);
    if (it == st().sheets.end()) return;
    // Erasing a name that remove has already taken out does nothing.
    for (const auto& n : it->second) st().frames.erase(n);
    st().sheets.erase(it);
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) {
    auto it = st().frames.find(name);
    // The cache keeps its reference; a caller that holds on to the frame beyond its removal needs
    // a Ref of its own.
    return it == st().frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::remove(const std::string& name) {
    st().frames.erase(name);
}

int SpriteFrameCache::count() {
    return static_cast<int>(st().frames.size());
}

void SpriteFrameCache::reset() {
    st().frames.clear();
    // Both tables go together: a sheet entry left behind would make addSheet report success with
    // no frames in the table.
    st().sheets.clear();
}

}  // namespace eng
