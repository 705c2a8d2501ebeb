/*
 * Holds a box's centre and edge lengths, checks new values, and copies them into a ShapeDesc when
 * asked. An accepted change goes through ShapeChanged, which tells the world if the collider is in
 * one.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/detail/ShapeDesc.h"

namespace rv {
namespace {
// Bits 0 and 1 of the shared warning mask belong to Collider, so these start at 2.
constexpr uint32_t kWarnNotFinite = 1u << 2;
constexpr uint32_t kWarnNegative = 1u << 3;
constexpr uint32_t kWarnZero = 1u << 4;
}  // namespace

void BoxCollider::SetCenter(const Vec3& center) {
    if (!math::IsFinite(center)) {
        WarnOnce(kWarnNotFinite, "box centre and size must be finite; kept");
        return;
    }
    center_ = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vec3& size) {
    if (!math::IsFinite(size)) {
        WarnOnce(kWarnNotFinite, "box centre and size must be finite; kept");
        return;
    }
    // A negative edge is only a warning: (-2, 3, 1) is stored as (2, 3, 1).
    if (size.x < 0 || size.y < 0 || size.z < 0) {
        WarnOnce(kWarnNegative, "negative box size made positive");
    }
    if (size.x == 0 || size.y == 0 || size.z == 0) {
        WarnOnce(kWarnZero, "zero box size raised to a sliver");
    }
    size_ = glm::abs(size);
    ShapeChanged();
}

void BoxCollider::Describe(detail::ShapeDesc& out) const {
    out = detail::ShapeDesc{};
    out.kind = detail::ShapeDesc::Kind::Box;
    out.center = center_;
    out.size = size_;
}

}  // namespace rv
