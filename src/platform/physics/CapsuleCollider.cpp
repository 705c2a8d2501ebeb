/*
 * Holds a capsule's centre, radius, height and axis, and describes them for the physics world.
 * Unlike a box's negative edges, bad values are refused, so the last good ones stay in force.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/physics/detail/ShapeDesc.h"

namespace rv {
namespace {
// These bits share one mask with Collider's bits 0 and 1 and must not overlap them.
constexpr uint32_t kWarnNotFinite = 1u << 2;
constexpr uint32_t kWarnNegative = 1u << 3;
constexpr uint32_t kWarnAxis = 1u << 5;
}  // namespace

void CapsuleCollider::SetCenter(const Vec3& center) {
    if (!math::IsFinite(center)) {
        WarnOnce(kWarnNotFinite, "capsule values must be finite; kept");
        return;
    }
    center_ = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius)) {
        WarnOnce(kWarnNotFinite, "capsule values must be finite; kept");
        return;
    }
    // Zero is accepted, and the radius is not compared with the height, so the two can be set in
    // either order.
    if (radius < 0) {
        WarnOnce(kWarnNegative, "negative capsule radius or height refused; kept");
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!std::isfinite(height)) {
        WarnOnce(kWarnNotFinite, "capsule values must be finite; kept");
        return;
    }
    if (height < 0) {
        WarnOnce(kWarnNegative, "negative capsule radius or height refused; kept");
        return;
    }
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        WarnOnce(kWarnAxis, "capsule direction must be 0 (X), 1 (Y) or 2 (Z); kept");
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

// Passes the height on as set, caps included, even when it is less than twice the radius.
void CapsuleCollider::Describe(detail::ShapeDesc& out) const {
    out = detail::ShapeDesc{};
    out.kind = detail::ShapeDesc::Kind::Capsule;
    out.center = center_;
    out.radius = radius_;
    out.height = height_;
    out.axis = direction_;
}

}  // namespace rv
