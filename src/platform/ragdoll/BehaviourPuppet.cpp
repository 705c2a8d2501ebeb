/*
 * Runs the balance states over one pin weight per muscle and one muscle factor shared by all,
 * which Push hands to the puppet as multipliers. FixedUpdate refills the weights over time;
 * OnMuscleCollision turns a contact into an amount for Unpin, which drains them and calls
 * LoseBalance when the struck part reaches zero. pins_ is indexed by the puppet's muscle numbers,
 * so EnsureSize has to run before it is used. Both events are raised after the new state and
 * multipliers are in place.
 */
#include "platform/ragdoll/BehaviourPuppet.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Unpinned at most this many get-up delays, whatever the pelvis does.
constexpr float kGetUpDelayLimit = 3.0f;

}  // namespace

PuppetMaster* BehaviourPuppet::FindPuppet() {
    if (PuppetMaster* p = puppet.Get()) {
        return p;
    }
    GameObject* go = gameObject();
    PuppetMaster* p = go->GetComponentInParent<PuppetMaster>();
    // Covers a puppet on a sibling object, as when "Behaviours" and "Puppet" share a root.
    if (!p && go->transform()->parent()) {
        p = go->transform()->parent()->gameObject()->GetComponentInChildren<PuppetMaster>(true);
    }
    if (!p) {
        p = go->GetComponentInChildren<PuppetMaster>(true);
    }
    puppet = p;
    return p;
}

void BehaviourPuppet::Awake() {
    if (!FindPuppet()) {
        LogWarning("ragdoll: balance behaviour on '", gameObject()->name(), "' finds no puppet");
    }
}

void BehaviourPuppet::OnEnable() {
    if (PuppetMaster* p = FindPuppet()) {
        p->SetBehaviour(this);
    }
}

void BehaviourPuppet::OnDisable() {
    if (PuppetMaster* p = puppet.Get()) {
        p->SetBehaviour(nullptr);
        // Full multipliers are restored so the puppet is not left weakened. state_ and pins_ stay
        // as they were and are pushed again once FixedUpdate resumes.
        for (int i = 0; i < p->muscleCount(); ++i) {
            p->SetMultipliers(i, 1, 1);
        }
    }
}

void BehaviourPuppet::EnsureSize(const PuppetMaster& p) {
    // Also true on first use, when pins_ is empty. A changed muscle count discards partial
    // loosening: all pins restart full if Balanced, else at zero.
    if (pins_.size() != static_cast<size_t>(p.muscleCount())) {
        pins_.assign(static_cast<size_t>(p.muscleCount()),
                     state_ == BalanceState::Balanced ? 1.0f : 0.0f);
    }
}

void BehaviourPuppet::Push(PuppetMaster& p) {
    for (int i = 0; i < p.muscleCount(); ++i) {
        p.SetMultipliers(i, pins_[static_cast<size_t>(i)], muscleFactor_);
    }
}

void BehaviourPuppet::FixedUpdate() {
    PuppetMaster* p = puppet.Get();
    if (!p || !p->built()) {
        return;
    }
    EnsureSize(*p);
    const float dt = Time::DeltaTime();
    // A negative speed counts as zero. At speed 1 and a step of 0.02 s each pin gains 0.02, about
    // 50 steps from empty to full.
    const float regain = std::max(0.0f, regainPinSpeed) * dt;
    if (p->state() == PuppetState::Dead) {
        if (state_ != BalanceState::Unpinned) {
            state_ = BalanceState::Unpinned;  // no notice: the puppet died
            unpinnedTime_ = 0;
            std::fill(pins_.begin(), pins_.end(), 0.0f);
            muscleFactor_ = math::Clamp01(unpinnedMuscleWeight);
        }
        // Time spent dead counts towards the get-up delay, so a puppet revived after a long while
        // can rise on its first live step.
        unpinnedTime_ += dt;
        Push(*p);
        return;
    }
    switch (state_) {
        case BalanceState::Balanced: {
            for (float& pin : pins_) {
                pin = std::min(1.0f, pin + regain);
            }
            Rigidbody* hips = p->pelvis();
            if (hips && math::Distance(hips->position(), p->muscleTargetPosition(0)) >
                            std::max(0.0f, knockOutDistance)) {
                LoseBalance();
                return;
            }
            break;
        }
        case BalanceState::Unpinned: {
            unpinnedTime_ += dt;
            Rigidbody* hips = p->pelvis();
            const bool still = !hips || glm::length(hips->velocity()) < maxGetUpVelocity;
            // With the defaults it rises after 2 s if the pelvis is slower than 0.5 m/s, and after
            // 6 s at any speed.
            if (canGetUp && unpinnedTime_ >= getUpDelay &&
                (still || unpinnedTime_ >= getUpDelay * kGetUpDelayLimit)) {
                StartGetUp(*p);
            }
            break;
        }
        case BalanceState::GetUp: {
            bool done = true;
            for (float& pin : pins_) {
                pin = std::min(1.0f, pin + regain);
                done = done && pin >= 1.0f;
            }
            // Starts at unpinnedMuscleWeight while the pins start at 0, so the pins finish last:
            // with the defaults after 1 s, against 0.7 s here.
            muscleFactor_ = std::min(1.0f, muscleFactor_ + regain);
            if (done) {
                muscleFactor_ = 1;
                state_ = BalanceState::Balanced;
                Push(*p);
                onRegainBalance.Invoke();
                return;
            }
            break;
        }
    }
    Push(*p);
}

void BehaviourPuppet::StartGetUp(PuppetMaster& p) {
    state_ = BalanceState::GetUp;
    // The target comes to the body before the pins regain strength; otherwise they would drag the
    // body back to where the character stood.
    p.MoveTargetToPelvis();
    std::fill(pins_.begin(), pins_.end(), 0.0f);
    muscleFactor_ = math::Clamp01(unpinnedMuscleWeight);
}

void BehaviourPuppet::LoseBalance() {
    PuppetMaster* p = puppet.Get();
    if (!p || state_ == BalanceState::Unpinned) {
        return;
    }
    EnsureSize(*p);
    state_ = BalanceState::Unpinned;
    unpinnedTime_ = 0;
    std::fill(pins_.begin(), pins_.end(), 0.0f);
    muscleFactor_ = math::Clamp01(unpinnedMuscleWeight);
    Push(*p);
    // State and pins change in any case; only the notice is limited to a living puppet.
    if (p->state() == PuppetState::Alive) {
        onLoseBalance.Invoke();
    }
}

void BehaviourPuppet::Unpin(int muscle, float amount) {
    PuppetMaster* p = puppet.Get();
    // Written as !(amount > 0) so that NaN is refused too.
    if (!p || muscle < 0 || muscle >= p->muscleCount() || !(amount > 0) ||
        p->state() == PuppetState::Dead || state_ == BalanceState::Unpinned) {
        return;
    }
    // Pins are near zero early in a get-up, so subtracting would let any touch knock it down
    // again.
    if (state_ == BalanceState::GetUp) {
        if (amount >= 1) {
            LoseBalance();
        }
        return;
    }
    EnsureSize(*p);
    auto loosen = [&](int i, float by) {
        // Guards against a parent index that is no muscle, such as -1 for the root part.
        if (i >= 0 && i < p->muscleCount()) {
            float& pin = pins_[static_cast<size_t>(i)];
            pin = std::max(0.0f, pin - by);
        }
    };
    loosen(muscle, amount);
    // With unpinNeighbours 0.5, a blow of 0.6 takes 0.6 from the struck part and 0.3 from its
    // parent and each child.
    const float shared = amount * math::Clamp01(unpinNeighbours);
    loosen(p->parentMuscle(muscle), shared);
    for (int i = 0; i < p->muscleCount(); ++i) {
        if (p->parentMuscle(i) == muscle) {
            loosen(i, shared);
        }
    }
    // Only the struck part decides; a neighbour drained to zero does not topple the puppet.
    if (pins_[static_cast<size_t>(muscle)] <= 0) {
        LoseBalance();
        return;
    }
    Push(*p);
}

void BehaviourPuppet::OnMuscleCollision(int muscle, const Collision& collision) {
    PuppetMaster* p = puppet.Get();
    Rigidbody* other = collision.rigidbody;
    Rigidbody* part = p ? p->muscleBody(muscle) : nullptr;
    // Drops contacts without a rigidbody and those between the puppet's own parts. A resistance of
    // zero or less turns knocks off and keeps the division below valid.
    if (!part || !other || p->MuscleIndex(other) >= 0 || !(collisionResistance > 0)) {
        return;
    }
    Vec3 normal = collision.contacts.empty() ? math::Normalized(collision.relativeVelocity)
                                             : collision.contacts.front().normal;
    const float closing = std::abs(glm::dot(collision.relativeVelocity, normal));
    float share = 1;
    if (!other->isKinematic()) {
        // A 70 kg body meeting a 10 kg part at 4 m/s changes its speed by 4 * 70 / 80 = 3.5 m/s;
        // at resistance 4 that loosens it by 0.875. A kinematic body keeps share 1 and loosens it
        // fully.
        share = other->mass() / (other->mass() + part->mass());
    }
    const float change = closing * share;
    if (std::isfinite(change)) {
        Unpin(muscle, change / collisionResistance);
    }
}

}  // namespace rv
