// A box collider: `size` is the full edge lengths in local units, centred on
// `center` (local to the object's transform, so scaled and rotated with it).
#pragma once

#include "platform/physics/Collider.h"

namespace rv {

class BoxCollider : public Collider {
public:
    [[nodiscard]] const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);
    [[nodiscard]] const Vec3& size() const { return size_; }
    // Negative edges are made positive, zero edges become a sliver; both are logged.
    void SetSize(const Vec3& size);

    void Describe(detail::ShapeDesc& out) const override;

private:
    Vec3 center_{0};
    Vec3 size_{1};
};

}  // namespace rv
