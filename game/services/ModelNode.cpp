/*
 * Reads an OBJ text line by line into meshes that share one vertex list. Vertices collect in a
 * local list, "o" and "g" lines open a new mesh, and faces go to the mesh opened last. The node's
 * members are replaced only once the text has given at least one vertex, so a failed load leaves
 * the former model as it was.
 */
#include "services/ModelNode.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"

namespace {

// "7", "7/3", "7/3/2", "7//2": the vertex index, 1-based or negative (from the end).
bool vertexIndex(const std::string& token, int vertexCount, int& out) {
    char* end = nullptr;
    // strtol stops at the first slash, so "7/3/2" yields 7.
    const long v = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str() || v == 0) return false;
    // With 8 vertices read so far, 7 becomes index 6 and -1 becomes 8 - 1 = 7, the latest vertex.
    const long index = v > 0 ? v - 1 : vertexCount + v;
    if (index < 0 || index >= vertexCount) return false;
    out = int(index);
    return true;
}

}  // namespace

ModelNode* ModelNode::create(const std::string& file) {
    auto* node = new ModelNode();
    node->autorelease();
    return node->initWithFile(file) ? node : nullptr;
}

bool ModelNode::initWithFile(const std::string& file) {
    const std::string text = eng::Files::readText(file);
    std::vector<std::array<float, 3>> positions;
    std::vector<eng::Ref<ModelMesh>> meshes;
    eng::Ref<ModelMesh> current;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v") {
            std::array<float, 3> p{};
            // A vertex line without three readable numbers is skipped and takes up no index.
            if (!(words >> p[0] >> p[1] >> p[2])) continue;
            positions.push_back(p);
        } else if (kind == "o" || kind == "g") {
            std::string name;
            words >> name;
            current = ModelMesh::create(name);
            meshes.push_back(current);
        } else if (kind == "f") {
            std::vector<int> face;
            for (std::string token; words >> token;) {
                int index;
                // Checked against the vertices read up to this line, so a face cannot refer to
                // later ones.
                if (vertexIndex(token, int(positions.size()), index)) face.push_back(index);
            }
            if (face.size() < 3) continue;
            // Faces ahead of any "o" or "g" line go into a mesh with an empty name.
            if (!current) {
                current = ModelMesh::create("");
                meshes.push_back(current);
            }
            // Fans out from the first corner: a face 0 1 2 3 gives the triangles 0 1 2 and 0 2 3.
            for (size_t i = 1; i + 1 < face.size(); ++i)
                current->triangles().push_back({face[0], face[i], face[i + 1]});
        }
    }
    if (positions.empty()) {
        eng::Log::print("ModelNode: %s holds no model", file.c_str());
        return false;
    }
    // Every mesh sees the whole vertex list: OBJ indices are global to the file.
    for (auto& m : meshes) m->positions() = positions;
    file_ = file;
    meshes_ = std::move(meshes);
    return true;
}

ModelMesh* ModelNode::mesh(int index) const {
    return index >= 0 && index < int(meshes_.size()) ? meshes_[size_t(index)].get() : nullptr;
}

ModelMesh* ModelNode::meshByName(const std::string& name) const {
    // When names repeat, the first mesh in file order is returned.
    for (const auto& m : meshes_)
        if (m->name() == name) return m.get();
    return nullptr;
}

void ModelNode::setTexture(eng::Texture* texture) {
    for (auto& m : meshes_) m->setTexture(texture);
}
