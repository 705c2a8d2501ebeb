// Queries on the navigation mesh of the current NavMeshService. Without a
// service or a mesh every query fails (paths invalid, nothing sampled).
#pragma once

#include "platform/core/Math.h"
#include "platform/navigation/NavMeshPath.h"

namespace rv {

class NavMesh {
public:
    // Nearest mesh point within maxDistance of `point`.
    static bool SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance,
                               NavMeshAreas areas = NavMeshAreas::Walkable);
    // True for a complete or partial path; `path.status` tells which.
    static bool CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path,
                              NavMeshAreas areas = NavMeshAreas::Walkable);
    // True when a mesh edge stops the ray before `to`, or when it cannot start
    // (no mesh near `from`); `hit` is where it stopped.
    static bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit);
};

}  // namespace rv
