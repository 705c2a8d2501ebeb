// A capsule collider: `height` is the full length including both caps, along
// `direction` (0 X, 1 Y, 2 Z of the object's frame); a height below twice the
// radius gives a sphere.
#pragma once

#include "platform/physics/Collider.h"

namespace rv {

class CapsuleCollider : public Collider {
public:
    [[nodiscard]] const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);
    [[nodiscard]] float radius() const { return radius_; }
    void SetRadius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void SetHeight(float height);
    [[nodiscard]] int direction() const { return direction_; }
    void SetDirection(int axis);

    void Describe(detail::ShapeDesc& out) const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace rv
