/*
 * Parses a text atlas into pages, each with its texture, and named regions that point back to
 * their page by index. readFile supplies the text and the folder for the page images, and read
 * walks the lines with two pieces of state: whether a page is open and which region is being
 * filled. A line without a colon opens a page or a region, a line with one sets a property, and a
 * blank line closes both.
 */
#include "services/SkeletonAtlas.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"

namespace {

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<float> numbers(const std::string& value) {
    std::vector<float> out;
    std::istringstream in(value);
    // A part that is not a number becomes 0 and is still counted, so the size checks in read test
    // how many parts there are, not whether they are valid.
    for (std::string part; std::getline(in, part, ',');) out.push_back(std::strtof(part.c_str(), nullptr));
    return out;
}

// A size or position in whole pixels. A damaged file may hold any number; one out of the
// range of int (or not a number) would be undefined to convert, so it is clamped first.
int whole(float v) {
    if (!(v == v)) return 0;
    // A power of two is exact as a float, so the clamped value is sure to fit an int; the largest
    // int itself would round up past the range.
    constexpr float kLimit = 1 << 30;
    return int(std::fmax(-kLimit, std::fmin(kLimit, v)));
}

}  // namespace

std::unique_ptr<SkeletonAtlas> SkeletonAtlas::readFile(const std::string& path) {
    if (!eng::Files::exists(path)) {
        eng::Log::print("SkeletonAtlas: no atlas %s", path.c_str());
        return nullptr;
    }
    const size_t sep = path.find_last_of('/');
    // The slash stays on the folder because read puts the page name directly after it.
    auto atlas = read(eng::Files::readText(path), sep == std::string::npos ? "" : path.substr(0, sep + 1));
    if (atlas)
        atlas->path_ = path;
    else
        eng::Log::print("SkeletonAtlas: %s names no page", path.c_str());
    return atlas;
}

std::unique_ptr<SkeletonAtlas> SkeletonAtlas::read(const std::string& text, const std::string& folder) {
    auto atlas = std::make_unique<SkeletonAtlas>();
    std::istringstream in(text);
    bool inPage = false;
    Region* region = nullptr;
    auto finishRegion = [&] {
        if (!region) return;
        // Done when the region closes, since "rotate" and the sizes may come in any order. A
        // rotated region lies on its side in the page: width 40 and height 20 give a rect 20 wide
        // and 40 high, while width and height keep the upright values.
        region->rect = region->rotated ? eng::Rect(region->rect.origin.x, region->rect.origin.y,
                                                   float(region->height), float(region->width))
                                       : eng::Rect(region->rect.origin.x, region->rect.origin.y,
                                                   float(region->width), float(region->height));
        // Without an "orig" line the original size is the region's own.
        if (region->originalWidth == 0) region->originalWidth = region->width;
        if (region->originalHeight == 0) region->originalHeight = region->height;
        region = nullptr;
    };
    for (std::string raw; std::getline(in, raw);) {
        const std::string line = trim(raw);
        if (line.empty()) {
            finishRegion();
            inPage = false;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            // The open region must be finished before another is added, because push_back may move
            // the vector's elements and leave the pointer dangling.
            finishRegion();
            // The first name after a blank line, or at the start, is a page; the names that follow
            // are regions of it.
            if (!inPage) {
                Page page;
                page.name = line;
                page.texture = eng::TextureCache::load(folder + line);
                atlas->pages_.push_back(std::move(page));
                inPage = true;
            } else {
                atlas->regions_.push_back(Region{});
                region = &atlas->regions_.back();
                region->name = line;
                region->page = int(atlas->pages_.size()) - 1;
            }
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        const std::vector<float> n = numbers(value);
        if (!region) {
            // Before the first region, properties belong to the page, and only its size is kept.
            // The check for a page covers a property that comes before any name.
            if (key == "size" && n.size() >= 2 && !atlas->pages_.empty()) {
                atlas->pages_.back().width = whole(n[0]);
                atlas->pages_.back().height = whole(n[1]);
            }
            continue;
        }
        if (key == "rotate") {
            // Any value other than these two leaves the region upright.
            region->rotated = value == "true" || value == "90";
        } else if (key == "xy" && n.size() >= 2) {
            region->rect.origin = eng::Vec2(n[0], n[1]);
        } else if (key == "size" && n.size() >= 2) {
            region->width = whole(n[0]);
            region->height = whole(n[1]);
        } else if (key == "bounds" && n.size() >= 4) {
            // "bounds" joins "xy" and "size" in one line: "2, 4, 40, 20" is origin 2, 4 with width
            // 40 and height 20.
            region->rect.origin = eng::Vec2(n[0], n[1]);
            region->width = whole(n[2]);
            region->height = whole(n[3]);
        } else if (key == "orig" && n.size() >= 2) {
            region->originalWidth = whole(n[0]);
            region->originalHeight = whole(n[1]);
        } else if (key == "offset" && n.size() >= 2) {
            region->offsetX = n[0];
            region->offsetY = n[1];
        }
    }
    // Closes the last region when the text does not end with a blank line.
    finishRegion();
    if (atlas->pages_.empty()) return nullptr;
    return atlas;
}

const SkeletonAtlas::Region* SkeletonAtlas::findRegion(const std::string& name) const {
    // With duplicate names the first in the file wins. The pointer refers into this atlas and must
    // not outlive it.
    for (const Region& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}
