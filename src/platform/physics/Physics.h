// Scene queries and the layer collision matrix, acting on the current
// PhysicsWorld (PhysicsWorld::Current()). With no world every query misses.
//
// Queries see the poses of the last physics step plus bodies teleported since
// (Rigidbody::SetPosition) and character moves; objects moved only through
// their transforms are seen after the next step (or after SyncTransforms()).
// Trigger colliders are skipped unless QueryTriggerInteraction::Collide.
// Distances are clamped to kMaxQueryDistance, so an infinite distance is fine.
// Bad input (non-finite values, zero direction, negative radius) misses and
// is logged once per kind.
#pragma once

#include "platform/physics/PhysicsTypes.h"

#include <limits>
#include <vector>

namespace rv {

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr float kMaxQueryDistance = 1.0e4f;

    // First hit along the ray.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // First hit on the segment from start to end.
    static bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                         uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
        uint32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // First collider the swept sphere meets; colliders it overlaps at the
    // start are not reported (use SphereCastAll or OverlapSphere for those).
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = kInfinity,
                           uint32_t layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Every collider the swept sphere meets, nearest first, one hit per
    // collider. Colliders the sphere overlaps at the start come first with
    // distance 0, point = their closest point to the origin, normal = -direction.
    static std::vector<RaycastHit> SphereCastAll(
        const Vec3& origin, float radius, const Vec3& direction, float maxDistance = kInfinity,
        uint32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    // Colliders touching or inside the sphere, in a stable order.
    static std::vector<Collider*> OverlapSphere(
        const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Layer collision matrix (process-wide, like project settings): colliders
    // on layers a and b neither collide nor report triggers to each other.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    [[nodiscard]] static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Every layer collides with every layer again.
    static void ResetLayerCollisions();
    // Bit mask of the layers that layer `layer` collides with.
    [[nodiscard]] static uint32_t CollisionMaskOf(int layer);
    // Changes each time the matrix changes; the world refreshes its pairs.
    [[nodiscard]] static uint32_t LayerMatrixVersion();

    // Gravity of the current world (0, -9.81, 0) by default.
    [[nodiscard]] static Vec3 gravity();
    static void SetGravity(const Vec3& g);

    // Pushes every transform's pose into the current world now.
    static void SyncTransforms();
};

}  // namespace rv
