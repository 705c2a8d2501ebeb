#include "platform/render/Frustum.h"

namespace rv {

Frustum::Frustum(const Mat4& m) {
    // Rows of the clip matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i]);
        const float len = glm::length(n);
        planes_[static_cast<size_t>(i)] =
            len > 0 ? Plane{n / len, raw[i].w / len} : Plane{Vec3(0), 1.0f};
    }
}

bool Frustum::IntersectsSphere(const Vec3& center, float radius) const {
    for (const Plane& p : planes_) {
        if (glm::dot(p.normal, center) + p.distance < -radius) {
            return false;
        }
    }
    return true;
}

}  // namespace rv
