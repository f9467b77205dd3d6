// Skeleton JSON read against a fixed atlas: any text gives either no data (with a reason) or
// data whose bones' parents come before them and whose slots name existing bones.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzPng.h"
#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/TextureCache.h"
#include "services/SkeletonAtlas.h"
#include "services/SkeletonAttachmentLoader.h"
#include "services/SkeletonJson.h"

namespace {

const char* const kAtlas =
    "hero.png\n"
    "size: 64,64\n"
    "format: RGBA8888\n"
    "head\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 32, 32\n"
    "  orig: 32, 32\n"
    "  offset: 0, 0\n"
    "arm\n"
    "  rotate: true\n"
    "  xy: 32, 0\n"
    "  size: 16, 32\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The atlas is read once: it is never changed by reading a skeleton, and it holds its own
    // reference to the page texture, which the per-input cache reset below leaves alone.
    static const std::unique_ptr<SkeletonAtlas> atlas = [] {
        if (!fuzz::writePng(fuzz::scratch() + "hero.png", 64, 64)) fuzz::fail("cannot write the texture");
        auto read = SkeletonAtlas::read(kAtlas, fuzz::scratch());
        if (!read || read->regions().size() != 2 || !read->pages()[0].texture)
            fuzz::fail("fixed atlas unreadable");
        eng::TextureCache::reset();
        eng::AutoreleasePool::drain();
        return read;
    }();
    const SkeletonAttachmentLoader loader(atlas.get());
    SkeletonJson reader(&loader);
    reader.setScale(size > 0 && (data[0] & 1) ? 0.5f : 1.0f);
    const auto skeleton = reader.readSkeletonData(std::string(reinterpret_cast<const char*>(data), size));
    if (!skeleton) {
        if (reader.error().empty()) fuzz::fail("refused without a reason");
    } else {
        for (size_t i = 0; i < skeleton->bones.size(); ++i)
            if (skeleton->bones[i].parent >= int(i)) fuzz::fail("bone's parent does not come before it");
        for (const auto& slot : skeleton->slots)
            if (slot.bone < 0 || size_t(slot.bone) >= skeleton->bones.size())
                fuzz::fail("slot names a missing bone");
    }
    eng::TextureCache::reset();
    eng::AutoreleasePool::drain();
    fuzz::forgetLog();
    return 0;
}
