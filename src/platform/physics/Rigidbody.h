// A simulated body. Its shape is made of the colliders on its object and on
// children without their own Rigidbody (a body with no enabled collider still
// moves but touches nothing). The centre of mass is the object's origin.
//
// Dynamic bodies are moved by the world and write their pose to the
// transform after each step; moving the transform of a dynamic body
// teleports it. Kinematic bodies follow their transform (or MovePosition),
// push dynamic bodies and get no forces. A body collides by its own object's
// layer (queries still test each collider's own layer).
//
// Units: kg, m, s; angular velocity in rad/s about world axes. Drag works as
// velocity *= 1 / (1 + drag * dt) per step (angular drag likewise).
// Bad values (non-finite, negative mass...) are refused, the body keeps its
// previous value and the problem is logged once with the object's name.
#pragma once

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace rv {

namespace detail {
struct BodyState;
class WorldImpl;
}  // namespace detail

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    [[nodiscard]] float mass() const { return mass_; }
    void SetMass(float mass);  // > 0
    [[nodiscard]] Vec3 velocity() const;
    void SetVelocity(const Vec3& v);  // ignored on kinematic bodies
    [[nodiscard]] Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    [[nodiscard]] float drag() const { return drag_; }
    void SetDrag(float drag);  // >= 0
    [[nodiscard]] float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);  // >= 0
    // Spin is clamped to this many rad/s after forces and contacts.
    [[nodiscard]] float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float w);

    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    [[nodiscard]] bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    [[nodiscard]] CollisionDetectionMode collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    // Keeps the body from turning (contacts and torques leave it upright).
    [[nodiscard]] bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // Pose of the body; the setters teleport (no velocity is implied) and
    // move the transform too.
    [[nodiscard]] Vec3 position() const;
    void SetPosition(const Vec3& p);
    [[nodiscard]] Quat rotation() const;
    void SetRotation(const Quat& q);
    // Moves over the next step: a kinematic body arrives with the velocity of
    // the motion (so it pushes what is in the way); a dynamic body is
    // teleported there at the start of the step, keeping its velocity.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Force at a world point: also turns the body.
    void AddForceAtPosition(const Vec3& force, const Vec3& point,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Torque about the body's own axes.
    void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `center`: the body is pushed along the line from the
    // centre (lowered by `upwardsModifier` on Y, which lifts what it pushes)
    // to the body's centre of mass, with `force` scaled by 1 - d / radius,
    // d being the distance from `center` to the closest point of the body's
    // colliders. Nothing happens at d > radius; radius 0 means no falloff.
    void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    [[nodiscard]] bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine-internal.
    [[nodiscard]] detail::BodyState* physicsState() const { return state_; }

private:
    friend class detail::WorldImpl;
    void WarnOnce(uint32_t bit, const char* what) const;
    [[nodiscard]] bool Acceptable(const Vec3& v, const char* what) const;

    detail::BodyState* state_ = nullptr;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    // Kept while the body is outside the world.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    mutable uint32_t warned_ = 0;
};

}  // namespace rv
