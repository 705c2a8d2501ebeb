// Engine-internal: Bullet's collision dispatcher with a cheaper test for
// trigger pairs. A trigger only needs to know whether it overlaps, not how
// deep: a pair in which either side takes no contact response and both
// shapes are convex is tested for distance alone (no penetration depth, no
// manifold): in closed form for spheres and capsules with each other and
// spheres with boxes, by GJK otherwise; the distance goes to overlaps().
// Every other pair takes Bullet's own path and makes manifolds as usual.
// Distances are between the shapes as they collide (with their margins),
// negative when they overlap. A pair whose sides are both asleep is not
// tested and reported at distance 0: one that was inside stays inside, as a
// sleeping pair keeps its last manifold.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace rv::detail {

class TriggerDispatcher : public btCollisionDispatcher {
public:
    struct Overlap {
        const btCollisionObject* a = nullptr;
        const btCollisionObject* b = nullptr;
        float distance = 0;
    };

    explicit TriggerDispatcher(btCollisionConfiguration* config);

    // Trigger pairs within `kReportDistance` of each other at the last dispatch.
    [[nodiscard]] const std::vector<Overlap>& overlaps() const { return overlaps_; }
    static constexpr float kReportDistance = 0.02f;

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);

    std::vector<Overlap> overlaps_;
};

}  // namespace rv::detail
