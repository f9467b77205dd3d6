// NuvikRes: the pool of preloaded skeleton data and skeleton nodes.
#include "engine/base/Log.h"
#include "engine/core/Create.h"
#include "services/NuvikRes.h"
#include "services/PictureLanguage.h"
#include "services/SkeletonAtlas.h"
#include "services/SkeletonAttachmentLoader.h"
#include "services/SkeletonData.h"
#include "services/SkeletonJson.h"
#include "services/SkeletonNode.h"

namespace {

// Keeps a pool of parsed skeleton data and builds skeleton nodes from it, or straight from files
// when a name was not preloaded. Preloading adds an entry under a key made from the name, and node
// creation looks that key up. The pool owns its objects through raw pointers and the nodes only
// borrow them, so unload an entry only when no node uses it any more.
constexpr const char* kSameAsJson = "samadenganjson";

}  // namespace

SkeletonData* NuvikRes::preloadSkeletonData(const std::string& dataName, const std::string& atlasName,
                                            float scale) {
    const std::string key = skeletonKey(dataName);
    const std::string dataFile = respath + key + ".json";
    const std::string atlasFile = respath + skeletonKey(atlasName) + ".atlas";

    std::unique_ptr<SkeletonAtlas> atlas = SkeletonAtlas::readFile(atlasFile);
    // The loader works on the atlas and the reader on the loader, so both are kept in the pool
    // beside the data. Until then the unique_ptrs free them if reading fails.
    auto loader = std::make_unique<SkeletonAttachmentLoader>(atlas.get());
    SkeletonJson reader(loader.get());
    reader.setScale(scale);
    std::unique_ptr<SkeletonData> data = reader.readSkeletonDataFile(dataFile);
    if (!data) {
        // Nothing to pool: the caller gets no data, as from the runtime for a bad file.
        return nullptr;
    }
    // An older entry of the same name keeps answering lookups: no check here.
    preloadPool.push_back({key, data.release(), loader.release(), atlas.release()});
    // The returned pointer stays good when the vector grows, because entries hold the address and
    // not the object.
    return preloadPool.back().skeletonData;
}

SkeletonData* NuvikRes::preloadSkeletonData(const std::string& name, float scale) {
    return preloadSkeletonData(name, name, scale);
}

SkeletonData* NuvikRes::getPreloadedSkeletonDataByName(const std::string& name) {
    const std::string key = skeletonKey(name);
    for (const auto& entry : preloadPool)
        if (entry.name == key) return entry.skeletonData;
    return nullptr;
}

SkeletonNode* NuvikRes::createSkeletonByDataName(const std::string& name, float scale,
                                                 const std::string& atlasName) {
    auto* node = eng::make<SkeletonNode>();
    // Needed for the log alone. Initialising does not fill the pool, so the next node of this name
    // goes to the files again.
    const bool pooled = getPreloadedSkeletonDataByName(name) != nullptr;
    initSkeletonByDataName(node, name, scale, atlasName);
    if (!pooled)
        eng::Log::info("Info : NuvikRes::createSkeletonByDataName : %s created without preload",
                       (respath + skeletonKey(name)).c_str());
    return node;
}

void NuvikRes::initSkeletonByDataName(SkeletonNode* node, const std::string& name, float scale,
                                      const std::string& atlasName) {
    if (!node) return;
    const std::string atlas = atlasName == kSameAsJson ? name : atlasName;
    // A pooled entry overrides both scale and atlasName: data preloaded at 0.5 stays at 0.5 even
    // if 1.0 is asked for here.
    if (SkeletonData* data = getPreloadedSkeletonDataByName(name)) {
        // Read at the preload's scale; the node borrows it.
        node->initWithData(data);
        return;
    }
    node->initWithFile(respath + skeletonKey(name) + ".json", respath + skeletonKey(atlas) + ".atlas", scale);
}

void NuvikRes::_unloadSkeletonData(preloadedSkeletonData& entry) {
    delete entry.skeletonData;
    delete entry.attachmentLoader;
    delete entry.atlas;
    // Cleared so that a second call on the same entry deletes nothing.
    entry.skeletonData = nullptr;
    entry.attachmentLoader = nullptr;
    entry.atlas = nullptr;
}

void NuvikRes::unloadSkeletonData(SkeletonData* skeletonData) {
    for (auto it = preloadPool.begin(); it != preloadPool.end(); ++it) {
        if (it->skeletonData == skeletonData) {
            _unloadSkeletonData(*it);
            // Erasing ends the validity of the iterator, hence the return straight after. A
            // pointer that is not in the pool is left alone and not freed.
            preloadPool.erase(it);
            return;
        }
    }
}

void NuvikRes::unloadSkeletonDataByName(const std::string& name) {
    const std::string key = _setSpineDirIfNotExist(name);  // the extension stays
    // Removes the first match only; a later entry with the same name then starts to answer
    // lookups.
    for (auto it = preloadPool.begin(); it != preloadPool.end(); ++it) {
        if (it->name == key) {
            _unloadSkeletonData(*it);
            preloadPool.erase(it);
            return;
        }
    }
}

void NuvikRes::unloadAllSkeletonData() {
    // Clearing the vector alone would not free the objects, as the entries have no destructor of
    // their own.
    for (auto& entry : preloadPool) _unloadSkeletonData(entry);
    preloadPool.clear();
}

// Do not call while the unpacking worker runs, since it writes the same unz counters.
void NuvikRes::reset() {
    unloadAllSkeletonData();
    respath.clear();
    mode = 0;
    USING_DOUBLE_RESOURCES = false;
    unzDone.store(false);
    unzTotal.store(0);
    unzProcessed.store(0);
    PictureLanguage::reset();
}
