// Cubic Bezier curve maths on four control points; t in [0, 1].
#pragma once

#include "platform/core/Math.h"

namespace rv::bezier {

[[nodiscard]] inline Vec3 Point(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                float t) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// Derivative with respect to t.
[[nodiscard]] inline Vec3 Derivative(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                     float t) {
    const float u = 1 - t;
    return 3 * u * u * (p1 - p0) + 6 * u * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

}  // namespace rv::bezier
