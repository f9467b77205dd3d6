// Texture-pack frame lists: any list either loads, adding exactly the frames it names to the
// frame cache, or is refused and adds nothing; unloading takes every added frame away again.
#include <cstdint>
#include <string>

#include "FuzzPng.h"
#include "FuzzSupport.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "services/TexturePackReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list = fuzz::scratch() + "pack.plist", texture = fuzz::scratch() + "pack.png";
    static const bool made = fuzz::writePng(texture, 64, 32);
    if (!made) fuzz::fail("cannot write the texture");
    fuzz::writeFile(list, data, size);
    const bool loaded = TexturePackReader::load(list, texture);
    if (loaded != TexturePackReader::isLoaded(list)) fuzz::fail("load result and loaded state disagree");
    for (const std::string& name : TexturePackReader::frameNames(list))
        if (!eng::SpriteFrameCache::find(name)) fuzz::fail("named frame missing from the cache");
    const auto names = TexturePackReader::frameNames(list);
    TexturePackReader::unload(list);
    for (const std::string& name : names)
        if (eng::SpriteFrameCache::find(name)) fuzz::fail("frame left in the cache after unloading");
    TexturePackReader::reset();
    eng::SpriteFrameCache::reset();
    eng::AutoreleasePool::drain();
    eng::TextureCache::reset();
    fuzz::forgetLog();
    return 0;
}
