// A sphere collider of `radius` (local units, scaled by the largest axis of
// the transform's scale) around `center`.
#pragma once

#include "platform/physics/Collider.h"

namespace rv {

class SphereCollider : public Collider {
public:
    [[nodiscard]] const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);
    [[nodiscard]] float radius() const { return radius_; }
    // Negative or non-finite radii are refused and logged.
    void SetRadius(float radius);

    void Describe(detail::ShapeDesc& out) const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

}  // namespace rv
