// What an enemy needs from its ragdoll puppet: the puppet state (alive, or
// dead = the whole body a limp ragdoll), the balance state of its balance
// behaviour with the lose-balance and regain-balance notifications, and a
// muscle hit on the pelvis (the player's push). The enemy never touches the
// puppet's pins, muscle weights or other settings.
//
// The puppet component sits at the top of the ragdoll's bodies: every
// Rigidbody under its object is a body part. Units: metres, newtons.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <functional>

namespace rv {

class EnemyPuppet : public Component {
public:
    enum class State { alive = 0, dead = 1 };
    enum class Balance { balanced = 0, unpinned = 1, getUp = 2 };

    [[nodiscard]] virtual State state() const = 0;
    virtual void SetState(State state) = 0;
    [[nodiscard]] virtual Balance balance() const = 0;
    // A hit on the pelvis muscle that loosens the pins by `unpin` and pushes
    // with `force` at `position`; false when this puppet cannot take one.
    virtual bool MuscleHit(float unpin, const Vec3& force, const Vec3& position) = 0;

    // Called on the main thread when the balance behaviour loses or regains
    // balance; the enemy sets them on creation.
    std::function<void()> onLoseBalance;
    std::function<void()> onRegainBalance;

protected:
    void NotifyLoseBalance() const {
        if (onLoseBalance) {
            onLoseBalance();
        }
    }
    void NotifyRegainBalance() const {
        if (onRegainBalance) {
            onRegainBalance();
        }
    }
};

}  // namespace rv
