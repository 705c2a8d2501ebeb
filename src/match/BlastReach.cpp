/*
 * Gathers the colliders one blast can touch and tells by object name which ragdoll parts react to
 * it.
 */
#include "match/BlastReach.h"

#include "platform/physics/Physics.h"

namespace rv {

std::vector<Ref<Collider>> BlastReach(const Vec3& centre, float radius) {
    const std::vector<RaycastHit> hits =
        Physics::SphereCastAll(centre, radius, math::kUp, Physics::kInfinity);
    std::vector<Ref<Collider>> struck;
    struck.reserve(hits.size());
    for (const RaycastHit& h : hits) {
        struck.emplace_back(h.collider);
    }
    return struck;
}

bool IsBlastPart(std::string_view name) {
    // A case-sensitive substring match: "LeftHand" and "Hips" pass, "Spine" and "hand" do not.
    return name.find("Head") != std::string_view::npos ||
           name.find("Hip") != std::string_view::npos ||
           name.find("Hand") != std::string_view::npos;
}

}  // namespace rv
