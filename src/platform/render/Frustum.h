// The six planes of a view volume, taken from a GL clip matrix
// (projection * view, depth -1..1). Plane normals point inwards.
#pragma once

#include "platform/core/Math.h"

#include <array>

namespace rv {

struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;  // dot(normal, p) + distance >= 0 inside
};

class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& clipFromWorld);

    // True when any part of the sphere may be inside (conservative at corners).
    [[nodiscard]] bool IntersectsSphere(const Vec3& center, float radius) const;
    [[nodiscard]] bool ContainsPoint(const Vec3& p) const { return IntersectsSphere(p, 0); }
    [[nodiscard]] const std::array<Plane, 6>& planes() const { return planes_; }

private:
    std::array<Plane, 6> planes_{};  // left, right, bottom, top, near, far
};

}  // namespace rv
