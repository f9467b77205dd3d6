#pragma once
// One named part of a 3D model: its vertices (x, y, z), texture coordinates and triangles
// (indices into the vertices), and the texture it is drawn with.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefCounted.h"
#include "engine/core/Texture.h"

class ModelMesh : public eng::RefCounted {
  public:
    static ModelMesh* create(const std::string& name);

    const std::string& name() const { return name_; }
    std::vector<std::array<float, 3>>& positions() { return positions_; }
    const std::vector<std::array<float, 3>>& positions() const { return positions_; }
    std::vector<std::array<int, 3>>& triangles() { return triangles_; }
    const std::vector<std::array<int, 3>>& triangles() const { return triangles_; }

    void setTexture(eng::Texture* texture) { texture_ = texture; }
    eng::Texture* texture() const { return texture_.get(); }

  private:
    std::string name_;
    std::vector<std::array<float, 3>> positions_;
    std::vector<std::array<int, 3>> triangles_;
    eng::Ref<eng::Texture> texture_;
};
