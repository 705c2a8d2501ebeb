/*
 * Answers point and path queries on a built mesh through Detour. World points are first snapped to
 * a polygon, because Detour's searches start from polygon refs; a path then goes from snapped ends
 * to a polygon corridor, and from there to corner points. All searches share the one query object
 * in the mesh data, whose search nodes each path search overwrites, so calls on the same mesh must
 * not overlap across threads, even though the data is passed as const.
 */
#include "platform/navigation/detail/PathQueries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace rv::detail {
namespace {

constexpr int kMaxCorners = 256;

// Detour takes points as float[3], so this relies on Vec3 keeping x, y and z next to each other.
// The pointer lasts only as long as the vector.
const float* P(const Vec3& v) {
    return &v[0];
}
float* P(Vec3& v) {
    return &v[0];
}

}  // namespace

// When nothing is found, `ref` is 0 and `onMesh` keeps its old value.
bool SnapToMesh(const NavMeshData& data, const Vec3& point, const Vec3& extents, dtPolyRef& ref,
                Vec3& onMesh, const dtQueryFilter* filter) {
    ref = 0;
    if (!math::IsFinite(point)) {
        return false;
    }
    Vec3 nearest = point;
    if (dtStatusFailed(data.query->findNearestPoly(
            P(point), P(extents), filter ? filter : &data.filter, &ref, P(nearest)))) {
        ref = 0;
    }
    // Detour also reports success when the box holds no polygon, so the ref decides, not the
    // status.
    if (ref) {
        onMesh = nearest;
    }
    return ref != 0;
}

void FindPolyPath(const NavMeshData& data, dtPolyRef startRef, const Vec3& start, dtPolyRef endRef,
                  const Vec3& end, PolyPath& out, const dtQueryFilter* filter) {
    out.status = NavMeshPathStatus::PathInvalid;
    // Sized to the limit for Detour to write into, then cut to the count; a reused PolyPath keeps
    // its capacity.
    out.polys.resize(kMaxPathPolys);
    int count = 0;
    const dtStatus status =
        data.query->findPath(startRef, endRef, P(start), P(end), filter ? filter : &data.filter,
                             out.polys.data(), &count, kMaxPathPolys);
    out.polys.resize(static_cast<size_t>(dtStatusFailed(status) ? 0 : count));
    if (out.polys.empty()) {
        return;
    }
    // An unreachable goal still gives success, with a corridor towards the nearest polygon found,
    // and a corridor over the limit is cut short. Comparing the last polygon catches both.
    if (out.polys.back() == endRef) {
        out.status = NavMeshPathStatus::PathComplete;
        out.pathEnd = end;
        return;
    }
    // Stops short: end at the point of the last polygon nearest the goal.
    Vec3 closest = end;
    if (dtStatusFailed(
            data.query->closestPointOnPoly(out.polys.back(), P(end), P(closest), nullptr))) {
        // Keeps the rule that an invalid path has no polygons.
        out.polys.clear();
        return;
    }
    out.status = NavMeshPathStatus::PathPartial;
    out.pathEnd = closest;
}

// Empty `corners` is the only sign of failure.
void StraightPath(const NavMeshData& data, const Vec3& start, const Vec3& end,
                  const dtPolyRef* polys, int count, std::vector<Vec3>& corners) {
    corners.clear();
    if (count <= 0) {
        return;
    }
    float points[kMaxCorners * 3];
    int n = 0;
    if (dtStatusFailed(data.query->findStraightPath(P(start), P(end), polys, count, points, nullptr,
                                                    nullptr, &n, kMaxCorners))) {
        return;
    }
    corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Three floats per corner: corner 2 starts at points[6].
        const float* p = &points[static_cast<ptrdiff_t>(i) * 3];
        corners.emplace_back(p[0], p[1], p[2]);
    }
}

// Includes the leg from `from` to the first corner: from (0,0,0) over (3,0,0) and (3,0,4) gives 3
// + 4 = 7. No corners give 0.
float PathLength(const Vec3& from, const std::vector<Vec3>& corners) {
    float length = 0;
    Vec3 at = from;
    for (const Vec3& c : corners) {
        length += math::Distance(at, c);
        at = c;
    }
    return length;
}

bool SamplePosition(const NavMeshData& data, const Vec3& point, NavMeshHit& hit, float maxDistance,
                    NavMeshAreas areas) {
    hit = NavMeshHit{};
    if (!std::isfinite(maxDistance) || maxDistance < 0) {
        return false;
    }
    dtPolyRef ref = 0;
    Vec3 onMesh{0};
    // Keeps the search box from being flat when maxDistance is 0; the distance check below still
    // uses the caller's value.
    const float d = std::max(maxDistance, 1e-3f);
    if (!SnapToMesh(data, point, Vec3(d), ref, onMesh, &data.Filter(areas))) {
        return false;
    }
    const float distance = math::Distance(point, onMesh);
    // The box reaches further than the radius at its corners: with maxDistance 1, a point off by
    // 0.9 in both x and z is about 1.27 away and is refused.
    if (distance > maxDistance) {
        return false;
    }
    hit.position = onMesh;
    hit.normal = math::kUp;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool CalculatePath(const NavMeshData& data, const Vec3& from, const Vec3& to, NavMeshPath& path,
                   NavMeshAreas areas) {
    path.ClearCorners();
    dtPolyRef startRef = 0, endRef = 0;
    Vec3 start{0}, end{0};
    const Vec3& ext = data.settings.searchExtents;
    // The same filter must serve both snaps and the search, or an end could land on floor the
    // search may not enter.
    const dtQueryFilter* filter = &data.Filter(areas);
    if (!SnapToMesh(data, from, ext, startRef, start, filter) ||
        !SnapToMesh(data, to, ext, endRef, end, filter)) {
        return false;
    }
    PolyPath poly;
    FindPolyPath(data, startRef, start, endRef, end, poly, filter);
    if (poly.status == NavMeshPathStatus::PathInvalid) {
        return false;
    }
    // Runs to pathEnd, not to the snapped goal, so a partial path stops on its last polygon. It
    // still returns true; callers tell it apart by the status.
    StraightPath(data, start, poly.pathEnd, poly.polys.data(), static_cast<int>(poly.polys.size()),
                 path.corners);
    if (path.corners.empty()) {
        return false;
    }
    path.status = poly.status;
    return true;
}

// True means blocked, so unlike the queries above it does not signal success.
bool Raycast(const NavMeshData& data, const Vec3& from, const Vec3& to, NavMeshHit& hit) {
    hit = NavMeshHit{};
    dtPolyRef startRef = 0;
    Vec3 start{0};
    if (!math::IsFinite(to) ||
        !SnapToMesh(data, from, data.settings.searchExtents, startRef, start)) {
        hit.position = from;
        hit.hit = true;  // a ray that cannot start is blocked where it stands
        return true;
    }
    float t = FLT_MAX;
    Vec3 normal{0};
    dtPolyRef visited[kMaxPathPolys];
    int visitedCount = 0;
    data.query->raycast(startRef, P(start), P(to), &data.filter, &t, P(normal), visited,
                        &visitedCount, kMaxPathPolys);
    // Detour gives the fraction of the ray at the wall, or FLT_MAX when it reaches the end. From x
    // = 0 to x = 10, t = 0.25 stops at x = 2.5.
    const bool blocked = t <= 1.0f;
    Vec3 end = blocked ? start + (to - start) * t : to;
    if (visitedCount > 0) {
        float h = end.y;
        // The ray runs in the xz plane, so the height comes from the last polygon visited; if that
        // lookup fails, the height on the straight line stays.
        if (dtStatusSucceed(data.query->getPolyHeight(visited[visitedCount - 1], P(end), &h))) {
            end.y = h;
        }
    }
    hit.position = end;
    hit.normal = blocked ? normal : Vec3(0);
    hit.distance = math::Distance(start, end);
    hit.hit = blocked;
    return blocked;
}

}  // namespace rv::detail
