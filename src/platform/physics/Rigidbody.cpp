/*
 * Holds a body's settings and passes motion, poses and forces on to its Bullet body. While state_
 * is set, the body is in a world and calls go through state_; without it, velocities are kept in
 * fields, poses go straight to the transform and forces are dropped. Setters store the new value
 * first and then call ApplyBodySettings, which gets only the state. Invalid values leave the old
 * ones in place and are logged once per kind and body.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/WorldImpl.h"
#include "platform/scene/GameObject.h"

#include <limits>

namespace rv {
namespace {
// WarnOnce bits; 8 and up belong to the world.
constexpr uint32_t kWarnVelocity = 1u << 0;
constexpr uint32_t kWarnMass = 1u << 1;
constexpr uint32_t kWarnDrag = 1u << 2;
constexpr uint32_t kWarnForce = 1u << 3;
constexpr uint32_t kWarnPose = 1u << 4;
constexpr uint32_t kWarnExplosion = 1u << 5;

bool Finite(float v) {
    return std::isfinite(v);
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (state_) {
        state_->world->RemoveBody(*this);
    }
}

// With no current world the body simply stays without a state; a world created later picks it up
// when it adopts the scene.
void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->impl().AddBody(*this);
    }
}

// Goes through the world stored in the state, not Current(), because a different world may have
// become current since the body was added.
void Rigidbody::OnDisable() {
    if (state_) {
        state_->world->RemoveBody(*this);
    }
}

void Rigidbody::OnDestroy() {
    if (state_) {
        state_->world->RemoveBody(*this);
    }
}

// The bits are per body and shared by related setters: after one bad linear velocity, a bad
// angular velocity on the same body is ignored silently.
void Rigidbody::WarnOnce(uint32_t bit, const char* what) const {
    if (warned_ & bit) {
        return;
    }
    warned_ |= bit;
    LogWarning("physics: rigidbody on '", gameObject() ? gameObject()->name() : std::string("?"),
               "': ", what);
}

bool Rigidbody::Acceptable(const Vec3& v, const char* what) const {
    if (math::IsFinite(v)) {
        return true;
    }
    WarnOnce(kWarnForce, what);
    return false;
}

// ------------------------------------------------------------------ settings

void Rigidbody::SetMass(float mass) {
    if (!Finite(mass) || mass <= 0) {
        WarnOnce(kWarnMass, "mass must be positive and finite; kept the previous mass");
        return;
    }
    mass_ = mass;
    if (state_) {
        state_->world->ApplyBodySettings(*state_);
    }
}

Vec3 Rigidbody::velocity() const {
    if (isKinematic_) {
        return Vec3(0);
    }
    return state_ ? detail::ToRv(state_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!math::IsFinite(v)) {
        WarnOnce(kWarnVelocity, "non-finite velocity ignored");
        return;
    }
    if (isKinematic_) {
        return;
    }
    if (state_) {
        state_->body->setLinearVelocity(detail::ToBt(v));
        // Setting zero does not wake the body, so stopping one that is already asleep leaves it
        // asleep.
        if (v != Vec3(0)) {
            state_->world->WakeBody(*state_);
        }
    } else {
        velocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (isKinematic_) {
        return Vec3(0);
    }
    return state_ ? detail::ToRv(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!math::IsFinite(w)) {
        WarnOnce(kWarnVelocity, "non-finite velocity ignored");
        return;
    }
    if (isKinematic_) {
        return;
    }
    Vec3 clamped = w;
    const float len = glm::length(w);
    // Scales the whole vector so that the axis is kept: with a limit of 7, (0, 14, 0) is
    // multiplied by 0.5 and becomes (0, 7, 0). The limit is never negative, so len is above 0 here
    // and the division is defined.
    if (len > maxAngularVelocity_) {
        clamped *= maxAngularVelocity_ / len;
    }
    if (state_) {
        state_->body->setAngularVelocity(detail::ToBt(freezeRotation_ ? Vec3(0) : clamped));
        if (clamped != Vec3(0)) {
            state_->world->WakeBody(*state_);
        }
    } else {
        angularVelocity_ = clamped;
    }
}

void Rigidbody::SetDrag(float drag) {
    if (!Finite(drag) || drag < 0) {
        WarnOnce(kWarnDrag, "drag must be zero or more and finite; kept");
        return;
    }
    drag_ = drag;
    if (state_) {
        state_->world->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetAngularDrag(float drag) {
    if (!Finite(drag) || drag < 0) {
        WarnOnce(kWarnDrag, "drag must be zero or more and finite; kept");
        return;
    }
    angularDrag_ = drag;
    if (state_) {
        state_->world->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetMaxAngularVelocity(float w) {
    if (!Finite(w) || w < 0) {
        WarnOnce(kWarnVelocity, "maximum angular velocity must be zero or more; kept");
        return;
    }
    maxAngularVelocity_ = w;
    if (state_) {
        // Only the limit changes here; a spin already above it is not cut by this call.
        state_->maxSpin = w;
    }
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == useGravity_) {
        return;
    }
    useGravity_ = use;
    if (state_) {
        state_->world->ApplyBodySettings(*state_);
        // A sleeping body would not react to the change until something else woke it. The early
        // return above keeps repeated calls with the same value from waking it.
        state_->world->WakeBody(*state_);
    }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) {
        return;
    }
    isKinematic_ = kinematic;
    if (kinematic) {
        // Clears the stored velocities, so a body without a state does not get an old motion back
        // when it turns dynamic again.
        velocity_ = angularVelocity_ = Vec3(0);
    }
    if (state_) {
        state_->world->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    if (mode == detection_) {
        return;
    }
    detection_ = mode;
    if (state_) {
        state_->world->ApplyBodySettings(*state_);
    }
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    if (freeze == freezeRotation_) {
        return;
    }
    freezeRotation_ = freeze;
    if (freeze) {
        angularVelocity_ = Vec3(0);
    }
    if (state_) {
        if (freeze) {
            state_->body->setAngularVelocity(btVector3(0, 0, 0));
        }
        state_->world->ApplyBodySettings(*state_);
    }
}

// ---------------------------------------------------------------------- pose

// A transform moved by hand since the last step is where the body will be
// at the next one; report that rather than the stale simulated pose.
Vec3 Rigidbody::position() const {
    if (!state_) {
        return transform()->position();
    }
    const Vec3 t = transform()->position();
    // If the last synced position was (0, 1, 0) and the transform now reads (0, 3, 0), the result
    // is (0, 3, 0); if they are equal, Bullet's pose is returned.
    return t != state_->syncedPos ? t : detail::ToRv(state_->body->getWorldTransform().getOrigin());
}

Quat Rigidbody::rotation() const {
    if (!state_) {
        return transform()->rotation();
    }
    const Quat t = transform()->rotation();
    return t != state_->syncedRot ? t
                                  : detail::ToRv(state_->body->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(const Vec3& p) {
    if (!math::IsFinite(p)) {
        WarnOnce(kWarnPose, "non-finite position or rotation ignored");
        return;
    }
    if (state_) {
        // Drops a pending MovePosition target, which would otherwise still be waiting after the
        // teleport.
        state_->hasMovePosition = false;
        state_->world->TeleportBody(*state_, &p, nullptr);
    } else {
        transform()->SetPosition(p);
    }
}

void Rigidbody::SetRotation(const Quat& q) {
    // A quaternion of almost no length has no direction to normalise, so it is refused like a
    // non-finite one.
    if (!math::IsFinite(q) || glm::length(q) < 1e-6f) {
        WarnOnce(kWarnPose, "non-finite position or rotation ignored");
        return;
    }
    const Quat n = glm::normalize(q);
    if (state_) {
        state_->hasMoveRotation = false;
        state_->world->TeleportBody(*state_, nullptr, &n);
    } else {
        transform()->SetRotation(n);
    }
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!math::IsFinite(p)) {
        WarnOnce(kWarnPose, "non-finite position or rotation ignored");
        return;
    }
    if (state_) {
        // Only records the target and marks the body; the pose does not change in this call. A
        // second call before the target is used replaces the first.
        state_->hasMovePosition = true;
        state_->movePosition = p;
        state_->world->MarkMoved(*state_);
    } else {
        transform()->SetPosition(p);
    }
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!math::IsFinite(q) || glm::length(q) < 1e-6f) {
        WarnOnce(kWarnPose, "non-finite position or rotation ignored");
        return;
    }
    if (state_) {
        state_->hasMoveRotation = true;
        state_->moveRotation = glm::normalize(q);
        state_->world->MarkMoved(*state_);
    } else {
        transform()->SetRotation(glm::normalize(q));
    }
}

// -------------------------------------------------------------------- forces

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // The value is checked first, so a non-finite force is logged even when the body has no state
    // or is kinematic. Those two cases and a zero force return silently, and a zero force does not
    // wake the body.
    if (!Acceptable(force, "non-finite force or torque ignored") || !state_ || isKinematic_ ||
        force == Vec3(0)) {
        return;
    }
    btRigidBody& b = *state_->body;
    const btVector3 f = detail::ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass later, so multiplying here cancels it: at mass 2, an
            // acceleration of 5 becomes a force of 10 and again gives 5.
            b.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // The linear factor is applied per axis, so an axis locked with 0 gets no velocity.
            b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
            break;
    }
    // Applying a force in Bullet does not wake a sleeping body, and a sleeping body is not moved,
    // so the wake-up is needed for the force to show.
    state_->world->WakeBody(*state_);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
    if (!Acceptable(force, "non-finite force or torque ignored") ||
        !Acceptable(point, "non-finite force or torque ignored") || !state_ || isKinematic_ ||
        force == Vec3(0)) {
        return;
    }
    btRigidBody& b = *state_->body;
    // Bullet takes the point of attack as an offset from the body, in world axes.
    const btVector3 rel = detail::ToBt(point - position());
    const btVector3 f = detail::ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            b.applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            // Sent as an impulse so that the offset also produces spin: at mass 2, a change of 3
            // becomes an impulse of 6, which alters the linear velocity by 3.
            b.applyImpulse(f * mass_, rel);
            break;
    }
    state_->world->WakeBody(*state_);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!Acceptable(torque, "non-finite force or torque ignored") || !state_ || isKinematic_ ||
        freezeRotation_ || torque == Vec3(0)) {
        return;
    }
    detail::BodyState& bs = *state_;
    btRigidBody& b = *bs.body;
    switch (mode) {
        case ForceMode::Force:
            bs.pendingTorque += torque;  // turned into spin before the next step
            break;
        case ForceMode::Acceleration:
            // Summed apart from the torques because it is a change of spin rate that does not
            // depend on the body's inertia.
            bs.pendingAngularAccel += torque;
            break;
        case ForceMode::Impulse:
            // The inverse inertia in world axes turns the impulse into a change of spin, so the
            // same impulse turns a heavy or wide body less.
            b.setAngularVelocity(b.getAngularVelocity() +
                                 b.getInvInertiaTensorWorld() * detail::ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + detail::ToBt(torque));
            break;
    }
    bs.world->WakeBody(bs);
}

void Rigidbody::AddRelativeTorque(const Vec3& torque, ForceMode mode) {
    AddTorque(rotation() * torque, mode);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& center, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!Finite(force) || !Finite(radius) || !Finite(upwardsModifier) || !math::IsFinite(center) ||
        radius < 0) {
        WarnOnce(kWarnExplosion, "explosion with non-finite values or a negative radius ignored");
        return;
    }
    if (!state_ || isKinematic_) {
        return;
    }
    state_->world->EnsureReady();  // colliders added this frame count too
    // Distance from the centre to the nearest point of the body's colliders.
    const Vec3 bodyCentre = position();
    float distance = std::numeric_limits<float>::max();
    for (const detail::ColliderState* st : state_->colliders) {
        distance = std::min(distance, glm::distance(center, st->collider->ClosestPoint(center)));
    }
    // With no colliders the loop leaves distance at the largest float, which would fail the radius
    // test, so the body's position is used instead.
    if (state_->colliders.empty()) {
        distance = glm::distance(center, bodyCentre);
    }
    if (radius > 0 && distance > radius) {
        return;
    }
    // Falls off linearly: at radius 10 and distance 2.5 the factor is 0.75, so a force of 100 acts
    // as 75. Radius 0 means full force at any distance.
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    // Lowering the origin tilts the push upwards without changing the falloff. For a blast at (0,
    // 0, 0) with modifier 1, a body at (1, 0, 0) is pushed along about (0.71, 0.71, 0).
    const Vec3 origin = center - Vec3(0, upwardsModifier, 0);
    Vec3 dir = math::Normalized(bodyCentre - origin);
    // A body exactly at the lowered origin gives no direction, so it is pushed straight up.
    if (dir == Vec3(0)) {
        dir = math::kUp;
    }
    // Acts through the body's centre, so the blast adds no spin.
    AddForce(dir * (force * falloff), mode);
}

// --------------------------------------------------------------------- sleep

bool Rigidbody::IsSleeping() const {
    // A body outside any world and a kinematic one both count as awake.
    return state_ && !isKinematic_ && !state_->body->isActive();
}

void Rigidbody::Sleep() {
    if (!state_ || isKinematic_) {
        return;
    }
    btRigidBody& b = *state_->body;
    // Velocities are cleared before the state changes, so a later wake-up starts from rest and
    // does not resume the old motion.
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (state_) {
        state_->world->WakeBody(*state_);
    }
}

}  // namespace rv
