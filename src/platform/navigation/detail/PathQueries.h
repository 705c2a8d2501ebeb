// Internal to the navigation module: path searches and point queries on a
// built mesh, shared by the service's queries and the crowd.
#pragma once

#include "platform/navigation/NavMeshPath.h"
#include "platform/navigation/detail/NavMeshData.h"

#include <vector>

namespace rv::detail {

// The longest corridor an agent keeps (DetourCrowd's own limit).
inline constexpr int kMaxPathPolys = 256;

// Nearest mesh point within `extents` (half sizes) of `point`. Without a
// filter, walkable floor only.
bool SnapToMesh(const NavMeshData& data, const Vec3& point, const Vec3& extents, dtPolyRef& ref,
                Vec3& onMesh, const dtQueryFilter* filter = nullptr);

// Polygon corridor from start to end; for a partial path `pathEnd` is the
// reachable point closest to `end`.
struct PolyPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<dtPolyRef> polys;
    Vec3 pathEnd{0};
};
void FindPolyPath(const NavMeshData& data, dtPolyRef startRef, const Vec3& start, dtPolyRef endRef,
                  const Vec3& end, PolyPath& out, const dtQueryFilter* filter = nullptr);

// Corner points of the straightened corridor, start and end included.
void StraightPath(const NavMeshData& data, const Vec3& start, const Vec3& end,
                  const dtPolyRef* polys, int count, std::vector<Vec3>& corners);
[[nodiscard]] float PathLength(const Vec3& from, const std::vector<Vec3>& corners);

bool SamplePosition(const NavMeshData& data, const Vec3& point, NavMeshHit& hit, float maxDistance,
                    NavMeshAreas areas);
bool CalculatePath(const NavMeshData& data, const Vec3& from, const Vec3& to, NavMeshPath& path,
                   NavMeshAreas areas);
bool Raycast(const NavMeshData& data, const Vec3& from, const Vec3& to, NavMeshHit& hit);

}  // namespace rv::detail
