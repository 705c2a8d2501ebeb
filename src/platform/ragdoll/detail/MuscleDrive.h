// Internal to the ragdoll (and its benchmark's raw version): the pin and
// muscle drives on Bullet bodies. Gains are in acceleration units (spring
// 1/s², damper 1/s) and are scaled by each body's mass and inertia here, so
// light and heavy parts follow alike. The PD is solved implicitly over the
// step (the "stable PD" form): the error the step will end with is used, so
// no spring or damper strength can make it blow up at a 0.02 s step.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace rv::detail {

// Acceleration that closes `error` (target - current) and `velocityError`
// over a step of dt.
[[nodiscard]] inline btVector3 StablePd(const btVector3& error, const btVector3& velocityError,
                                        btScalar spring, btScalar damper, btScalar dt) {
    const btScalar denominator = 1 + dt * damper + dt * dt * spring;
    return (spring * (error + dt * velocityError) + damper * velocityError) / denominator;
}

// World rotation vector (axis times angle in radians, the short way) that
// turns `current` into `target`.
[[nodiscard]] inline btVector3 RotationError(const btQuaternion& target,
                                             const btQuaternion& current) {
    btQuaternion d = target * current.inverse();
    if (d.w() < 0) {
        d = -d;
    }
    const btVector3 v(d.x(), d.y(), d.z());
    const btScalar s = v.length();
    if (s < btScalar(1e-6)) {
        return v * 2;
    }
    return v * (2 * std::atan2(s, d.w()) / s);
}

// Angular velocity that turns `from` into `to` over dt.
[[nodiscard]] inline btVector3 AngularVelocity(const btQuaternion& from, const btQuaternion& to,
                                               btScalar dt) {
    return RotationError(to, from) / dt;
}

// I * v in world axes for a body (inertia from its local diagonal).
[[nodiscard]] inline btVector3 WorldInertiaTimes(const btRigidBody& body, const btVector3& v) {
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    const btVector3 local = (v * r) * body.getLocalInertia();  // v * r is rᵀ v
    return r * local;
}

// Pulls a body toward a world pose; `weight` 0..1 scales the gains and the
// share of gravity carried.
inline void Pin(btRigidBody& body, const btVector3& position, const btQuaternion& rotation,
                const btVector3& velocity, const btVector3& angularVelocity, btScalar spring,
                btScalar damper, btScalar weight, const btVector3& gravity, btScalar dt) {
    if (weight <= 0 || body.getInvMass() <= 0) {
        return;
    }
    const btScalar kp = spring * weight;
    const btScalar kd = damper * weight;
    const btTransform& t = body.getWorldTransform();
    const btVector3 a =
        StablePd(position - t.getOrigin(), velocity - body.getLinearVelocity(), kp, kd, dt) -
        gravity * weight;
    body.applyCentralForce(a / body.getInvMass());
    const btVector3 alpha = StablePd(RotationError(rotation, t.getRotation()),
                                     angularVelocity - body.getAngularVelocity(), kp, kd, dt);
    body.applyTorque(WorldInertiaTimes(body, alpha));
}

// Turns `child` relative to `parent` toward `relative` (parent⁻¹ · child),
// with equal and opposite torques, so the pair gains no spin of its own.
// `relativeVelocity` is the wanted child-minus-parent angular velocity.
inline void Muscle(btRigidBody& child, btRigidBody& parent, const btQuaternion& relative,
                   const btVector3& relativeVelocity, btScalar spring, btScalar damper,
                   btScalar weight, btScalar dt) {
    if (weight <= 0) {
        return;
    }
    const btMatrix3x3 sum = child.getInvInertiaTensorWorld() + parent.getInvInertiaTensorWorld();
    const btScalar det = sum.determinant();
    if (!(std::abs(det) > btScalar(1e-12))) {
        return;
    }
    const btQuaternion wanted = parent.getWorldTransform().getRotation() * relative;
    const btVector3 error = RotationError(wanted, child.getWorldTransform().getRotation());
    const btVector3 spin = child.getAngularVelocity() - parent.getAngularVelocity();
    const btVector3 alpha =
        StablePd(error, relativeVelocity - spin, spring * weight, damper * weight, dt);
    const btVector3 torque = sum.inverse() * alpha;
    child.applyTorque(torque);
    parent.applyTorque(-torque);
}

}  // namespace rv::detail
