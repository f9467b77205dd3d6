#pragma once
// Finds the atlas region of each region attachment a skeleton reader meets. The atlas must
// outlive the loader and every skeleton data read through it.
#include <string>

#include "services/SkeletonAtlas.h"

class SkeletonAttachmentLoader {
  public:
    explicit SkeletonAttachmentLoader(const SkeletonAtlas* atlas) : atlas_(atlas) {}
    // nullptr (one log line) when the atlas has no such region.
    const SkeletonAtlas::Region* regionFor(const std::string& attachmentName, const std::string& path) const;
    // The page picture a region is cut from (nullptr when it could not be loaded).
    eng::Texture* textureFor(const SkeletonAtlas::Region& region) const;
    const SkeletonAtlas* atlas() const { return atlas_; }

  private:
    const SkeletonAtlas* atlas_;
};
