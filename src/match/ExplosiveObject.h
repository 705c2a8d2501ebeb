// An explosive prop (tagged "Explosive"): a hard contact (relative speed
// above 3) or a call of Explode() starts ExplodeTime, which at the end of the
// frame sweeps a sphere of 6 straight up from the prop and, for every
// collider it meets: enemy heads, hips and hands get ExplosionHit and a push,
// the player is hurt, "Move" bodies are pushed, "Break" pieces get a fracture
// impact and other explosives start their own blast (one frame later per
// link). A frame after its blast the prop is deactivated for good.
//
// A prop blasts once: a sequence that resumes after the blast (a second hard
// contact, or its own collider found by its own sweep) does nothing, so a
// chain of any length ends after one blast per prop.
// Units: metres, m/s (explosionForce is a velocity change at the centre).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class PoolingCentral;
class Raravedu;

class ExplosiveObject : public Component {
public:
    static constexpr float kHardHit = 3;      // m/s of relative speed
    static constexpr float kBlastRadius = 6;  // of the swept sphere
    static constexpr float kUpwardsModifier = 5;

    Ref<PoolingCentral> effects;
    Ref<Raravedu> control;
    float explosionForce = 10;
    float explosionRadius = 5;

    [[nodiscard]] bool exploded() const { return exploded_; }

    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

    void Explode();
    Sequence ExplodeTime();

private:
    void Blast();
    void Push(Collider* c, const Vec3& centre) const;
    bool exploded_ = false;
};

}  // namespace rv
