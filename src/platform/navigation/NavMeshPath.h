// Results of navigation queries: path status, a computed path and a sampled
// point. Positions are world space in metres (Y up).
#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace rv {

enum class NavMeshPathStatus : int {
    PathComplete = 0,  // reaches the destination
    PathPartial = 1,   // ends at the reachable point closest to the destination
    PathInvalid = 2,   // no path: no mesh, or start or end off the mesh
};

// The floor a query may use: walkable floor only (what agents use), or
// restricted floor too.
enum class NavMeshAreas { Walkable, All };

// A path computed by NavMesh::CalculatePath or NavMeshAgent::CalculatePath.
struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    // Corner points from start to end (both included); empty when invalid.
    std::vector<Vec3> corners;

    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

// A point found on the mesh by SamplePosition or where a Raycast stopped.
struct NavMeshHit {
    Vec3 position{0};
    Vec3 normal{0};      // Raycast: normal of the edge that stopped the ray
    float distance = 0;  // from the query point
    bool hit = false;
};

}  // namespace rv
