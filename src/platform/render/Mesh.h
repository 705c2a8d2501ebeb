// Triangle mesh data on the CPU: positions, normals and texture coordinates
// per vertex, 32-bit indices, optional sub-meshes (one material each).
// Units: metres, in the object's own frame (Y up, Z forward, X right).
// Winding: triangles are clockwise when seen from outside, so that
// cross(b - a, c - a) points out of the surface (left-handed frame).
// The renderer uploads a mesh when it first draws it and again when
// `version` changes; call Touch() after editing the arrays.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Bounding sphere in the mesh's frame.
struct BoundingSphere {
    Vec3 center{0};
    float radius = 0;
};

class Mesh {
public:
    Mesh();

    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    // Empty means one sub-mesh covering every index.
    std::vector<SubMesh> subMeshes;

    // Recomputes bounds and bumps the version; call after editing.
    void Touch();
    // Replaces the normals with area-weighted averages over vertices that
    // share a position, so seams of a smooth surface do not show.
    void ComputeSmoothNormals();
    // False (with a log line) when arrays disagree in length or an index is
    // out of range; the renderer skips such meshes.
    [[nodiscard]] bool Validate() const;
    // Has triangles and passes Validate; checked once per version, so the
    // renderer can ask every frame.
    [[nodiscard]] bool Drawable() const;

    [[nodiscard]] int subMeshCount() const;
    [[nodiscard]] SubMesh subMesh(int i) const;
    [[nodiscard]] const BoundingSphere& bounds() const { return bounds_; }
    [[nodiscard]] Vec3 boundsMin() const { return min_; }
    [[nodiscard]] Vec3 boundsMax() const { return max_; }
    [[nodiscard]] uint64_t id() const { return id_; }
    [[nodiscard]] uint64_t version() const { return version_; }
    [[nodiscard]] size_t triangleCount() const { return indices.size() / 3; }

private:
    uint64_t id_;
    uint64_t version_ = 1;
    mutable uint64_t checkedVersion_ = 0;  // the version drawable_ is for
    mutable bool drawable_ = false;
    BoundingSphere bounds_;
    Vec3 min_{0}, max_{0};
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace rv
