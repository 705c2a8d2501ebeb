/*
 * Checks and stores the settings of a character capsule and passes each Move to the physics world
 * that holds it. Centre, radius and height form the shape and are announced through ShapeChanged.
 * Slope limit, step offset and skin width are not part of the ShapeDesc, so their setters only
 * store them.
 */
#include "platform/physics/CharacterController.h"

#include "platform/physics/detail/PhysicsObject.h"
#include "platform/physics/detail/ShapeDesc.h"
#include "platform/physics/detail/WorldImpl.h"

namespace rv {
namespace {
// Each problem needs its own bit, clear of bits 0 and 1 used by Collider, or one warning would
// silence another.
constexpr uint32_t kWarnNotFinite = 1u << 2;
constexpr uint32_t kWarnRange = 1u << 3;
constexpr uint32_t kWarnOutside = 1u << 6;
constexpr uint32_t kWarnMotion = 1u << 7;

bool Finite(float v) {
    return std::isfinite(v);
}
}  // namespace

// An ignored call returns before it touches any state, so isGrounded, collisionFlags and velocity
// still describe the last Move that ran.
uint8_t CharacterController::Move(const Vec3& motion) {
    if (!math::IsFinite(motion)) {
        WarnOnce(kWarnMotion, "Move with a non-finite motion ignored");
        return kCollisionNone;
    }
    if (!physicsState()) {
        WarnOnce(kWarnOutside, "Move on a controller that is not in a physics world ignored");
        return kCollisionNone;
    }
    return physicsState()->world->MoveController(*this, motion);
}

void CharacterController::SetCenter(const Vec3& center) {
    if (!math::IsFinite(center)) {
        WarnOnce(kWarnNotFinite, "controller values must be finite; kept");
        return;
    }
    center_ = center;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    // Both tests are needed: NaN would pass the comparison with zero, and so would positive
    // infinity.
    if (!Finite(radius) || radius <= 0) {
        WarnOnce(kWarnRange, "controller radius and height must be positive; kept");
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    if (!Finite(height) || height <= 0) {
        WarnOnce(kWarnRange, "controller radius and height must be positive; kept");
        return;
    }
    height_ = height;
    ShapeChanged();
}

void CharacterController::SetSlopeLimit(float degrees) {
    if (!Finite(degrees)) {
        WarnOnce(kWarnNotFinite, "controller values must be finite; kept");
        return;
    }
    // Out-of-range values are clamped without a warning: 120 becomes 90 and -5 becomes 0.
    slopeLimit_ = std::clamp(degrees, 0.0f, 90.0f);
}

void CharacterController::SetStepOffset(float offset) {
    if (!Finite(offset)) {
        WarnOnce(kWarnNotFinite, "controller values must be finite; kept");
        return;
    }
    stepOffset_ = std::max(offset, 0.0f);
}

void CharacterController::SetSkinWidth(float width) {
    if (!Finite(width)) {
        WarnOnce(kWarnNotFinite, "controller values must be finite; kept");
        return;
    }
    // The skin never reaches zero; a width of 0 or less becomes 0.001.
    skinWidth_ = std::max(width, 0.001f);
}

void CharacterController::Describe(detail::ShapeDesc& out) const {
    out = detail::ShapeDesc{};
    out.kind = detail::ShapeDesc::Kind::Capsule;
    out.center = center_;
    out.radius = radius_;
    out.height = height_;
    out.axis = 1;
    // Makes PoseOf use the identity rotation, so axis 1 stays the world's Y. The centre still goes
    // through the whole transform and moves when the object turns.
    out.upright = true;
}

}  // namespace rv
