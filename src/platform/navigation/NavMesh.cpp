/*
 * Forwards static queries to the current service, looked up anew on each call, and gives a defined
 * failure when there is none.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/navigation/NavMeshService.h"

namespace rv {

bool NavMesh::SamplePosition(const Vec3& point, NavMeshHit& hit, float maxDistance,
                             NavMeshAreas areas) {
    // Cleared first, so without a service the caller does not read an earlier result.
    hit = NavMeshHit{};
    const NavMeshService* s = NavMeshService::Current();
    return s && s->SamplePosition(point, hit, maxDistance, areas);
}

bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path,
                            NavMeshAreas areas) {
    path.ClearCorners();
    const NavMeshService* s = NavMeshService::Current();
    return s && s->CalculatePath(from, to, path, areas);
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) {
    if (const NavMeshService* s = NavMeshService::Current()) {
        return s->Raycast(from, to, hit);
    }
    // With no service the ray counts as blocked at its start, so a caller does not take the way as
    // clear.
    hit = NavMeshHit{};
    hit.position = from;
    hit.hit = true;
    return true;
}

}  // namespace rv
