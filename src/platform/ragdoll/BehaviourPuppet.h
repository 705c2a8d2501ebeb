// The balance behaviour of a puppet: it keeps the puppet pinned to its
// animation while it stands, lets it fall when it is knocked over and
// stands it up again.
//
// Balance states: Balanced 0 (pinned; parts loosened by small knocks pin
// back at regainPinSpeed), Unpinned 1 (pins off, muscles at
// unpinnedMuscleWeight: it falls as a ragdoll that keeps some shape),
// GetUp 2 (the character is moved to where the pelvis lies and the pins and
// muscles ramp back up at regainPinSpeed; at full strength it is Balanced).
//
// It loses its balance (Balanced or GetUp -> Unpinned, onLoseBalance) when a
// part is loosened fully: by a contact with another body whose velocity
// change on the part (the normal closing speed times other / (other + part)
// mass; kinematic bodies count as immovable) reaches collisionResistance
// (less loosens it partly, and its parent and children by unpinNeighbours of
// that), by a muscle hit with unpin 1 or more, or when the pelvis strays
// knockOutDistance from its target. Contacts with scenery and character
// capsules never loosen it. While getting up only full knocks count. It
// gets up after getUpDelay seconds unpinned once the pelvis is slower than
// maxGetUpVelocity (or after three times the delay whatever it does), then
// raises onRegainBalance as it is Balanced again.
//
// A dead puppet is Unpinned without a notification; revived, it gets up and
// raises onRegainBalance. Runs in FixedUpdate, before navigation and the
// physics step; contacts arrive after the step.
// Units: metres, seconds, metres per second.
#pragma once

#include "platform/ragdoll/PuppetEvent.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

#include <cstdint>
#include <vector>

namespace rv {

class PuppetMaster;

enum class BalanceState : uint8_t { Balanced = 0, Unpinned = 1, GetUp = 2 };

class BehaviourPuppet : public Component {
public:
    // Found on this object, up its parents, or among its parent's children.
    Ref<PuppetMaster> puppet;
    float collisionResistance = 4;  // m/s of velocity change that loosens a part fully
    float knockOutDistance = 0.7f;  // m
    float getUpDelay = 2;           // s
    float unpinnedMuscleWeight = 0.3f;
    float regainPinSpeed = 1;       // pin weight per second
    float maxGetUpVelocity = 0.5f;  // m/s
    float unpinNeighbours = 0.5f;   // share of a loosening passed to parent and children
    bool canGetUp = true;

    PuppetEvent onLoseBalance;
    PuppetEvent onRegainBalance;

    [[nodiscard]] BalanceState state() const { return state_; }
    // Loosens a part by `amount` (1 fully) and its neighbours by their share.
    void Unpin(int muscle, float amount);
    // Falls now (no-op when already Unpinned).
    void LoseBalance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    // Engine-internal, from the puppet's parts.
    void OnMuscleCollision(int muscle, const Collision& collision);

private:
    PuppetMaster* FindPuppet();
    void StartGetUp(PuppetMaster& p);
    void Push(PuppetMaster& p);
    void EnsureSize(const PuppetMaster& p);

    BalanceState state_ = BalanceState::Balanced;
    float unpinnedTime_ = 0;
    float muscleFactor_ = 1;
    std::vector<float> pins_;
};

}  // namespace rv
