// NuvikRes: 3D models and meshes.
#include "engine/core/TextureCache.h"
#include "engine/platform/Files.h"
#include "services/ModelNode.h"
#include "services/NuvikRes.h"

// Creates models and gives models and meshes their files and textures from respath plus the
// resolution folder; only createSprite3D can leave that folder out or reports a missing file.
ModelNode* NuvikRes::createSprite3D(const std::string& name, bool skipFolder) {
    const std::string file = respath + (skipFolder ? std::string() : resolutionFolder()) + name;
    if (!eng::Files::exists(file)) reportMissing(file);
    return ModelNode::create(file);
}

void NuvikRes::initSprite3D(ModelNode* model, const std::string& name, bool /*flag*/) {
    if (model) model->initWithFile(respath + resolutionFolder() + name);
}

void NuvikRes::setSprite3DTexture(ModelNode* model, const std::string& name) {
    // No "gfx/" or language form is added, so name must hold the full path below the resolution
    // folder.
    if (model) model->setTexture(eng::TextureCache::load(respath + resolutionFolder() + name));
}

void NuvikRes::setMeshTexture(ModelMesh* mesh, const std::string& name) {
    if (mesh) mesh->setTexture(eng::TextureCache::load(respath + resolutionFolder() + name));
}
