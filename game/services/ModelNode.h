#pragma once
// A 3D model node read from a Wavefront OBJ file: one mesh per object/group ("o"/"g"), faces
// fanned into triangles. The 2D backends draw nothing for it; it keeps its meshes and their
// textures so that scenes can set and query them.
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "services/ModelMesh.h"

class ModelNode : public eng::Node {
  public:
    // nullptr when the file cannot be read or holds no vertex.
    static ModelNode* create(const std::string& file);
    // Replaces the meshes; false (model unchanged) when the file cannot be read.
    bool initWithFile(const std::string& file);

    const std::string& file() const { return file_; }
    int meshCount() const { return int(meshes_.size()); }
    ModelMesh* mesh(int index) const;
    ModelMesh* meshByName(const std::string& name) const;
    // Sets the texture of every mesh.
    void setTexture(eng::Texture* texture);

  private:
    std::string file_;
    std::vector<eng::Ref<ModelMesh>> meshes_;
};
