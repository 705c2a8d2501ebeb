// Base of the collider components. A collider on an object with a Rigidbody,
// or on a child of it that has no Rigidbody of its own, is part of that body's
// shape; a collider with no Rigidbody above it is static scenery.
// Trigger colliders never push anything; they report OnTriggerEnter/Exit.
// A trigger pair is reported when at least one of the two colliders belongs
// to a Rigidbody (dynamic or kinematic) or a CharacterController; two static
// colliders never report to each other.
// Sizes are in the collider's local units and follow the transform's scale;
// changing them at run time takes effect at the next step or query.
// Material: friction and bounciness in [0, 1], combined by averaging.
#pragma once

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

#include <cstdint>

namespace rv {

class Rigidbody;

namespace detail {
struct ColliderState;
struct ShapeDesc;
class WorldImpl;
}  // namespace detail

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The nearest Rigidbody on this object or its parents, or null.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    // World-space box around the collider.
    [[nodiscard]] Bounds bounds() const;
    // Closest point of the collider (as a solid) to `point`, in world space.
    [[nodiscard]] Vec3 ClosestPoint(const Vec3& point) const;

    [[nodiscard]] float friction() const { return friction_; }
    void SetFriction(float friction);
    [[nodiscard]] float bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine-internal.
    virtual void Describe(detail::ShapeDesc& out) const = 0;
    [[nodiscard]] detail::ColliderState* physicsState() const { return state_; }

protected:
    // Subclasses call this when a shape value changes.
    void ShapeChanged();
    // Logs `what` once per collider and kind of problem (bits of warned_).
    void WarnOnce(uint32_t bit, const char* what) const;

private:
    friend class detail::WorldImpl;
    detail::ColliderState* state_ = nullptr;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    mutable uint32_t warned_ = 0;
};

}  // namespace rv
