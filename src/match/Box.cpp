/*
 * Dresses a box prop in a random material and turns its collisions and water contacts into pooled
 * effects. Start has to find the pool first; without it both handlers show nothing.
 */
#include "match/Box.h"
#include "match/SceneNames.h"

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "presentation/PoolingCentral.h"

namespace rv {

void Box::Start() {
    effects = gameObject()->scene()->FindObjectOfType<PoolingCentral>();
    if (materials.empty()) {
        return;
    }
    const int pick = Random::Range(0, static_cast<int>(materials.size()));
    if (auto* look = gameObject()->GetComponentInChildren<MeshRenderer>()) {
        look->SetMaterial(materials[pick]);
    }
}

void Box::OnCollisionEnter(const Collision& collision) {
    if (math::Length(collision.relativeVelocity) > kHardHit && firstHit && effects) {
        // With no contact point reported, the box's own position stands in.
        const Vec3 at =
            collision.contacts.empty() ? transform()->position() : collision.contacts.front().point;
        PoolingCentral::Play(effects->FxBoxHit, at, Vec3(0));
    }
    // Set by every collision, soft ones too, so a gentle landing already arms the effect for the
    // next hard one.
    firstHit = true;
}

void Box::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->CompareTag(tags::kWater) && effects) {
        PoolingCentral::Play(effects->FxWater, transform()->position(), {90, 0, 0});
    }
}

}  // namespace rv
