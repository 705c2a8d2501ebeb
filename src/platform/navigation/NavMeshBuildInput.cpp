/*
 * Collects geometry into flat world-space arrays, with three indices and one area for each
 * triangle. AddBox and AddMesh move local points to world space, append them, and offset their
 * indices by the number of vertices already there, so calls add up in any order until Clear.
 * AddTriangle takes its points as they are. A box also leaves a matrix in solidBoxes.
 */
#include "platform/navigation/NavMeshBuildInput.h"

#include "platform/core/Log.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>

namespace rv {
namespace {

Vec3 ToWorld(const Mat4& m, const Vec3& p) {
    return Vec3(m * Vec4(p, 1.0f));
}

// A mirroring transform turns triangles inside out; swapping two corners keeps them facing out.
bool Mirrors(const Mat4& m) {
    // The sign of the 3x3 part decides: scale (-1, 1, 1) gives -1 and mirrors, while (-1, 1, -1)
    // gives +1 and is just a half turn.
    return glm::determinant(Mat3(m)) < 0;
}

}  // namespace

void NavMeshBuildInput::Clear() {
    vertices.clear();
    indices.clear();
    areas.clear();
    solidBoxes.clear();
}

void NavMeshBuildInput::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, NavMeshArea area) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
    areas.push_back(area);
}

void NavMeshBuildInput::AddBox(const Mat4& localToWorld, const Vec3& center, const Vec3& size,
                               NavMeshArea area) {
    // A negative size would swap min and max corners and turn the faces inward, which Mirrors
    // cannot notice because it sees the matrix alone.
    const Vec3 h = glm::abs(size) * 0.5f;
    // Corner i has x from bit 0, y from bit 1, z from bit 2 (0 = min, 1 = max).
    std::array<Vec3, 8> corner;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local =
            center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        corner[static_cast<size_t>(i)] = ToWorld(localToWorld, local);
    }
    // Each face as a quad (a, b, c, d) whose cross(b - a, c - a) points out of the box.
    static constexpr int kFaces[6][4] = {
        {2, 6, 7, 3},  // top (+y)
        {0, 1, 5, 4},  // bottom (-y)
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    const bool flip = Mirrors(localToWorld);
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), corner.begin(), corner.end());
    for (const auto& f : kFaces) {
        // Splits the quad into (a, b, c) and (a, c, d): the top face gives 2, 6, 7 and 2, 7, 3, or
        // 2, 7, 6 and 2, 3, 7 when flipped.
        for (int tri : {0, 1}) {
            const int b = f[tri + 1], c = f[tri + 2];
            indices.push_back(base + f[0]);
            indices.push_back(base + (flip ? c : b));
            indices.push_back(base + (flip ? b : c));
            areas.push_back(area);
        }
    }
    // Read right to left: the unit cube is scaled to the box size, moved to center, then taken to
    // world space. Its 0.5 edges land on the same corners as h above.
    solidBoxes.push_back(localToWorld * glm::translate(Mat4(1), center) *
                         glm::scale(Mat4(1), glm::abs(size)));
}

void NavMeshBuildInput::AddMesh(const Mat4& localToWorld, const std::vector<Vec3>& localVertices,
                                const std::vector<int>& triangleIndices, NavMeshArea area) {
    if (triangleIndices.size() % 3 != 0) {
        LogWarning("navigation: mesh source has ", triangleIndices.size(),
                   " indices, not a multiple of three; the incomplete triangle is skipped");
    }
    const int count = static_cast<int>(localVertices.size());
    const int base = static_cast<int>(vertices.size());
    // Vertices go in even if no triangle uses them, so that base + a stays the right slot.
    for (const Vec3& v : localVertices) {
        vertices.push_back(ToWorld(localToWorld, v));
    }
    const bool flip = Mirrors(localToWorld);
    int skipped = 0;
    // With 7 indices, t = 0 and 3 are used and t = 6 fails the test, so the odd index is dropped.
    for (size_t t = 0; t + 2 < triangleIndices.size(); t += 3) {
        const int a = triangleIndices[t], b = triangleIndices[t + 1], c = triangleIndices[t + 2];
        // Tested against the source's own vertex count before base is added; later, a bad index
        // could land on another source's vertex. A skipped triangle adds no area either, which
        // keeps areas in step with indices.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++skipped;
            continue;
        }
        indices.push_back(base + a);
        indices.push_back(base + (flip ? c : b));
        indices.push_back(base + (flip ? b : c));
        areas.push_back(area);
    }
    if (skipped > 0) {
        LogWarning("navigation: mesh source skipped ", skipped,
                   " triangles with indices outside its ", count, " vertices");
    }
}

}  // namespace rv
