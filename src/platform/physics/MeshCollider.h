// A triangle mesh collider for static scenery (floors, walls, ramps).
// Vertices are in the object's local frame; indices come three per triangle.
// A mesh collider never becomes part of a dynamic body's shape: under a
// Rigidbody it follows its transform like a kinematic surface and reports
// contacts and triggers for that body. Triangles with an index out of range
// or no area are dropped (logged once).
#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/detail/ShapeDesc.h"

#include <cstdint>
#include <vector>

namespace rv {

class MeshCollider : public Collider {
public:
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    [[nodiscard]] const std::vector<Vec3>& vertices() const { return mesh_.vertices; }
    [[nodiscard]] const std::vector<uint32_t>& indices() const { return mesh_.indices; }
    [[nodiscard]] int triangleCount() const { return static_cast<int>(mesh_.indices.size() / 3); }

    void Describe(detail::ShapeDesc& out) const override;

private:
    detail::MeshData mesh_;
    uint32_t version_ = 0;
};

}  // namespace rv
