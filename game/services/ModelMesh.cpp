/*
 * Creates autoreleased meshes, so whoever keeps one must hold a reference.
 */
#include "services/ModelMesh.h"

ModelMesh* ModelMesh::create(const std::string& name) {
    auto* m = new ModelMesh();
    m->name_ = name;
    m->autorelease();
    return m;
}
