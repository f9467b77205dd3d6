// Skeleton atlases: any text gives either no atlas or one whose regions all name a page it has.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/TextureCache.h"
#include "services/SkeletonAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = fuzz::scratch() + "atlas/";
    auto atlas = SkeletonAtlas::read(std::string(reinterpret_cast<const char*>(data), size), folder);
    if (atlas) {
        for (const SkeletonAtlas::Region& r : atlas->regions()) {
            if (r.page < 0 || size_t(r.page) >= atlas->pages().size())
                fuzz::fail("region names a missing page");
            if (atlas->findRegion(r.name) == nullptr) fuzz::fail("region cannot be found by its name");
        }
    }
    atlas.reset();
    eng::TextureCache::reset();
    eng::AutoreleasePool::drain();
    fuzz::forgetLog();
    return 0;
}
