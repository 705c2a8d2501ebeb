// The enemy's puppet over the ragdoll layer: sits on the puppet's object
// (next to PuppetMaster, so the parts are its children) and passes the
// puppet state, the balance state and its two notifications, and the muscle
// hit on the pelvis between the enemy and the ragdoll.
#pragma once

#include "enemies/EnemyPuppet.h"

namespace rv {

class BehaviourPuppet;
class PuppetMaster;

class RagdollPuppetLink : public EnemyPuppet {
public:
    Ref<PuppetMaster> puppetMaster;  // on this object when not set
    Ref<BehaviourPuppet> behaviour;  // the balance behaviour driving it
    // Share of a muscle hit's unpin that reaches the part, drawn per hit in
    // [min, max]. The player's push asks for 10 and a part needs 1 to let go,
    // so with 0.093..0.12 about three pushes in four knock the balance out;
    // the others only loosen the pelvis for a moment.
    float unpinShareMin = 1;
    float unpinShareMax = 1;

    void Awake() override;
    void OnDestroy() override;

    [[nodiscard]] State state() const override;
    void SetState(State state) override;
    [[nodiscard]] Balance balance() const override;
    bool MuscleHit(float unpin, const Vec3& force, const Vec3& position) override;

private:
    int loseId_ = 0;
    int regainId_ = 0;
};

}  // namespace rv
