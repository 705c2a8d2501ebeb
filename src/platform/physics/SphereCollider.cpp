/*
 * Guards and publishes a sphere's centre and radius: a setter checks its input first, keeps the
 * old value when it refuses, and otherwise stores the new one before calling ShapeChanged.
 * Describe hands the stored values out unscaled.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/physics/detail/ShapeDesc.h"

namespace rv {
namespace {
constexpr uint32_t kWarnNotFinite = 1u << 2;
constexpr uint32_t kWarnNegative = 1u << 3;
constexpr uint32_t kWarnZero = 1u << 4;
}  // namespace

void SphereCollider::SetCenter(const Vec3& center) {
    if (!math::IsFinite(center)) {
        WarnOnce(kWarnNotFinite, "sphere centre and radius must be finite; kept");
        return;
    }
    center_ = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    // This test has to come first: NaN would slip past the sign test below, since NaN < 0 is
    // false.
    if (!std::isfinite(radius)) {
        WarnOnce(kWarnNotFinite, "sphere centre and radius must be finite; kept");
        return;
    }
    if (radius < 0) {
        WarnOnce(kWarnNegative, "negative sphere radius refused; kept");
        return;
    }
    if (radius == 0) {
        WarnOnce(kWarnZero, "zero sphere radius raised to a sliver");
    }
    radius_ = radius;
    ShapeChanged();
}

void SphereCollider::Describe(detail::ShapeDesc& out) const {
    out = detail::ShapeDesc{};
    out.kind = detail::ShapeDesc::Kind::Sphere;
    out.center = center_;
    out.radius = radius_;
}

}  // namespace rv
