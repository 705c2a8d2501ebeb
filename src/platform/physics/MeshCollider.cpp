/*
 * Owns a triangle mesh and lends it to the physics code by pointer.
 */
#include "platform/physics/MeshCollider.h"

namespace rv {

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    mesh_.vertices = std::move(vertices);
    mesh_.indices = std::move(indices);
    // The mesh's address never changes, so the version is what reveals new contents.
    ++version_;
    ShapeChanged();
}

void MeshCollider::Describe(detail::ShapeDesc& out) const {
    out = detail::ShapeDesc{};
    out.kind = detail::ShapeDesc::Kind::Mesh;
    out.mesh = &mesh_;
    out.meshVersion = version_;
}

}  // namespace rv
