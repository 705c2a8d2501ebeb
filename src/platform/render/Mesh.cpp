/*
 * Keeps a mesh's derived data in step with its public arrays: Touch recomputes the bounds and
 * raises the version, and Drawable caches its verdict under that version. ComputeSmoothNormals
 * writes normals without raising the version, so Touch has to follow it.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Log.h"

#include <atomic>
#include <cmath>
#include <unordered_map>

namespace rv {
namespace {
// Atomic, so meshes constructed on several threads still draw different ids.
std::atomic<uint64_t> g_nextMeshId{1};

// Positions closer than this are the same point for welding.
constexpr float kWeldStep = 1e-4f;

struct PointKey {
    int64_t x, y, z;
    bool operator==(const PointKey&) const = default;
};
struct PointKeyHash {
    size_t operator()(const PointKey& k) const {
        return static_cast<size_t>(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
};
// Snaps each coordinate to a whole number of weld steps: 0.50003 and 0.49998 both become 5000.
PointKey KeyOf(const Vec3& p) {
    return {std::llround(p.x / kWeldStep), std::llround(p.y / kWeldStep),
            std::llround(p.z / kWeldStep)};
}
}  // namespace

Mesh::Mesh() : id_(g_nextMeshId++) {}

void Mesh::Touch() {
    ++version_;
    if (positions.empty()) {
        bounds_ = {};
        min_ = max_ = Vec3(0);
        return;
    }
    min_ = max_ = positions[0];
    for (const Vec3& p : positions) {
        min_ = glm::min(min_, p);
        max_ = glm::max(max_, p);
    }
    bounds_.center = (min_ + max_) * 0.5f;
    // The radius reaches the farthest vertex, not the box corner: a ball of radius 0.5 gets about
    // 0.5, where half the box diagonal is 0.87.
    float r2 = 0;
    for (const Vec3& p : positions) {
        const Vec3 d = p - bounds_.center;
        r2 = std::max(r2, glm::dot(d, d));
    }
    bounds_.radius = std::sqrt(r2);
}

// Indices are used unchecked, so they must already be in range.
void Mesh::ComputeSmoothNormals() {
    std::unordered_map<PointKey, Vec3, PointKeyHash> sums;
    sums.reserve(positions.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = positions[indices[t]];
        const Vec3& b = positions[indices[t + 1]];
        const Vec3& c = positions[indices[t + 2]];
        const Vec3 n = glm::cross(b - a, c - a);  // length = twice the area
        for (int k = 0; k < 3; ++k) {
            sums[KeyOf(positions[indices[t + k]])] += n;
        }
    }
    normals.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3 n = math::Normalized(sums[KeyOf(positions[i])]);
        // A vertex in no triangle, or one whose faces cancel out, has no direction and points up
        // instead.
        normals[i] = n == Vec3(0) ? math::kUp : n;
    }
}

bool Mesh::Validate() const {
    const size_t n = positions.size();
    if (normals.size() != n || uvs.size() != n) {
        LogError("render: mesh '", name, "' has ", n, " positions but ", normals.size(),
                 " normals and ", uvs.size(), " uvs");
        return false;
    }
    if (indices.size() % 3 != 0) {
        LogError("render: mesh '", name, "' has ", indices.size(), " indices, not whole triangles");
        return false;
    }
    for (uint32_t i : indices) {
        if (i >= n) {
            LogError("render: mesh '", name, "' has index ", i, " past its ", n, " vertices");
            return false;
        }
    }
    for (const SubMesh& s : subMeshes) {
        // Widened to 64 bits so that a large start plus count cannot wrap round and pass.
        if (static_cast<uint64_t>(s.firstIndex) + s.indexCount > indices.size()) {
            LogError("render: mesh '", name, "' has a sub-mesh past its indices");
            return false;
        }
    }
    return true;
}

bool Mesh::Drawable() const {
    // The versions start at 1 and 0, so the first call checks. A bad mesh logs once per version,
    // not every frame.
    if (checkedVersion_ != version_) {
        drawable_ = !indices.empty() && Validate();
        checkedVersion_ = version_;
    }
    return drawable_;
}

int Mesh::subMeshCount() const {
    return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size());
}

SubMesh Mesh::subMesh(int i) const {
    if (subMeshes.empty()) {
        return {0, static_cast<uint32_t>(indices.size())};
    }
    // An index outside the list yields an empty range.
    if (i < 0 || i >= static_cast<int>(subMeshes.size())) {
        return {};
    }
    return subMeshes[static_cast<size_t>(i)];
}

}  // namespace rv
