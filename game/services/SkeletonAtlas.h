#pragma once
// A skeleton's texture atlas, read from its text file: pages (one texture each) and the named
// regions cut out of them. Each page line is followed by its settings ("size: w,h", ...);
// each region name by indented settings: "xy" and "size" (or "bounds"), "rotate", "orig",
// "offset". A blank line ends a page. Textures are loaded from the atlas file's folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"

class SkeletonAtlas {
  public:
    struct Page {
        std::string name;
        eng::Ref<eng::Texture> texture;  // empty when the picture could not be loaded
        int width = 0, height = 0;
    };
    struct Region {
        std::string name;
        int page = 0;
        // Where the region lies in its page's texture (pixels, top-left origin), as stored:
        // a rotated region occupies height x width there.
        eng::Rect rect;
        int width = 0, height = 0;  // unrotated size
        bool rotated = false;
        float offsetX = 0, offsetY = 0;
        int originalWidth = 0, originalHeight = 0;
    };

    // nullptr (one log line) when the file cannot be read or names no page.
    static std::unique_ptr<SkeletonAtlas> readFile(const std::string& path);
    static std::unique_ptr<SkeletonAtlas> read(const std::string& text, const std::string& folder);

    const std::vector<Page>& pages() const { return pages_; }
    const std::vector<Region>& regions() const { return regions_; }
    const Region* findRegion(const std::string& name) const;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::vector<Page> pages_;
    std::vector<Region> regions_;
};
