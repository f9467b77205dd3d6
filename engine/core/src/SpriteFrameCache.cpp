#include "engine/core/SpriteFrameCache.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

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

// Just enough of the XML property-list format for frame sheets: dictionaries of keys and
// strings (other values are skipped). Returns, per frame name, its "frame" or "textureRect"
// string and whether it is stored rotated.
struct SheetEntry {
    std::string rect;
    bool rotated = false;
};

std::string nextTag(const std::string& s, size_t& pos, std::string& textBefore) {
    const size_t open = s.find('<', pos);
    if (open == std::string::npos) {
        pos = s.size();
        return "";
    }
    textBefore = s.substr(pos, open - pos);
    const size_t close = s.find('>', open);
    if (close == std::string::npos) {
        pos = s.size();
        return "";
    }
    pos = close + 1;
    return s.substr(open + 1, close - open - 1);
}

bool parseSheet(const std::string& xml, std::map<std::string, SheetEntry>& out) {
    // Walk tags with a depth count: frames live in the dict that follows <key>frames</key>.
    size_t pos = 0;
    std::string text, lastKey, frameName;
    int depth = 0, framesDepth = -1;
    bool expectFramesDict = false;
    std::string pendingKey;
    while (pos < xml.size()) {
        std::string tag = nextTag(xml, pos, text);
        if (tag.empty()) break;
        if (tag == "dict") {
            ++depth;
            if (expectFramesDict) {
                framesDepth = depth;
                expectFramesDict = false;
            } else if (framesDepth > 0 && depth == framesDepth + 1) {
                frameName = lastKey;
                out[frameName];
            }
        } else if (tag == "/dict") {
            if (depth == framesDepth) framesDepth = -1;
            --depth;
        } else if (tag == "dict/") {
            if (framesDepth > 0 && depth == framesDepth) out[lastKey];
        } else if (tag == "/key") {
            lastKey = text;
            if (depth == 1 && text == "frames") expectFramesDict = true;
        } else if (tag == "/string") {
            if (framesDepth > 0 && depth == framesDepth + 1 &&
                (lastKey == "frame" || lastKey == "textureRect"))
                out[frameName].rect = text;
        } else if (tag == "true/") {
            if (framesDepth > 0 && depth == framesDepth + 1 &&
                (lastKey == "rotated" || lastKey == "textureRotated"))
                out[frameName].rotated = true;
        }
    }
    return !out.empty();
}

bool parseRect(const std::string& s, Rect& r) {
    float x, y, w, h;
    if (std::sscanf(s.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) != 4) return false;
    r = Rect(x, y, w, h);
    return true;
}

}  // namespace

void SpriteFrameCache::add(const std::string& name, SpriteFrame* frame) {
    if (frame) st().frames[name] = frame;
}

bool SpriteFrameCache::addSheet(const std::string& sheetFile, const std::string& texturePath) {
    if (hasSheet(sheetFile)) return true;
    std::ifstream in(AssetPaths::resolve(sheetFile), std::ios::binary);
    if (!in) {
        Log::print("SpriteFrameCache: cannot open frame sheet %s", sheetFile.c_str());
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::map<std::string, SheetEntry> entries;
    if (!parseSheet(buf.str(), entries)) {
        Log::print("SpriteFrameCache: no frames in %s", sheetFile.c_str());
        return false;
    }
    Texture* texture = TextureCache::load(texturePath);
    if (!texture) return false;
    std::vector<std::string> names;
    for (const auto& [name, e] : entries) {
        Rect r;
        if (!parseRect(e.rect, r)) continue;
        // A rotated frame is stored turned by 90 degrees: its rectangle in the texture has the
        // width and height swapped. It is shown as stored.
        if (e.rotated) std::swap(r.size.width, r.size.height);
        st().frames[name] = SpriteFrame::create(texture, r);
        names.push_back(name);
    }
    st().sheets[sheetFile] = names;
    return true;
}

bool SpriteFrameCache::hasSheet(const std::string& sheetFile) {
    return st().sheets.count(sheetFile) > 0;
}

void SpriteFrameCache::removeSheet(const std::string& sheetFile) {
    auto it = st().sheets.find(sheetFile);
    if (it == st().sheets.end()) return;
    for (const auto& n : it->second) st().frames.erase(n);
    st().sheets.erase(it);
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) {
    auto it = st().frames.find(name);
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
    st().sheets.clear();
}

}  // namespace eng
