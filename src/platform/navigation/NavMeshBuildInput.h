// World-space triangles the navigation mesh is built from, each with an area.
// A triangle (a, b, c) faces along cross(b - a, c - a): a walkable triangle
// only becomes floor where it faces up and is no steeper than the agent's
// maximum slope. Not-walkable triangles still block (walls, crates).
// Restricted triangles give floor too, but agents and plain queries keep off
// it; only queries asked for NavMeshAreas::All use it.
//
// Triangles are surfaces: a closed triangle mesh taller than the agent is
// hollow to the builder, and the floor inside it stays walkable. Boxes added
// with AddBox are solid: everything inside them blocks.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

enum class NavMeshArea : uint8_t { NotWalkable = 0, Walkable = 1, Restricted = 2 };

struct NavMeshBuildInput {
    std::vector<Vec3> vertices;
    std::vector<int> indices;        // three per triangle
    std::vector<NavMeshArea> areas;  // one per triangle
    // Solid boxes: the unit cube [-0.5, 0.5]^3 mapped to world space. Their
    // faces are among the triangles; this only fills their inside.
    std::vector<Mat4> solidBoxes;

    [[nodiscard]] int triangleCount() const { return static_cast<int>(areas.size()); }
    void Clear();

    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, NavMeshArea area);
    // A solid box of `size` around `center`, both in the space of `localToWorld`.
    void AddBox(const Mat4& localToWorld, const Vec3& center, const Vec3& size, NavMeshArea area);
    // Triangles given by three indices each into `localVertices`; bad indices
    // and an incomplete last triangle are skipped with a log line.
    void AddMesh(const Mat4& localToWorld, const std::vector<Vec3>& localVertices,
                 const std::vector<int>& triangleIndices, NavMeshArea area);
};

}  // namespace rv
