/*
 * Looks up atlas regions by path and the page texture behind a region, and answers nullptr when
 * there is no atlas to search.
 */
#include "services/SkeletonAttachmentLoader.h"

#include "engine/base/Log.h"

const SkeletonAtlas::Region* SkeletonAttachmentLoader::regionFor(const std::string& attachmentName,
                                                                 const std::string& path) const {
    const SkeletonAtlas::Region* region = atlas_ ? atlas_->findRegion(path) : nullptr;
    if (!region)
        eng::Log::print("SkeletonAttachmentLoader: no region %s for %s", path.c_str(),
                        attachmentName.c_str());
    return region;
}

eng::Texture* SkeletonAttachmentLoader::textureFor(const SkeletonAtlas::Region& region) const {
    // The page index is checked against the page list, so page 3 in an atlas of three pages gives
    // nullptr.
    if (!atlas_ || region.page < 0 || size_t(region.page) >= atlas_->pages().size()) return nullptr;
    return atlas_->pages()[size_t(region.page)].texture.get();
}
