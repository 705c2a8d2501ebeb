// Engine-internal: conversions between our maths types and Bullet's.
#pragma once

#include "platform/core/Math.h"

#include <btBulletDynamicsCommon.h>

namespace rv::detail {

[[nodiscard]] inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
// The casts keep this valid where btScalar is double.
[[nodiscard]] inline Vec3 ToRv(const btVector3& v) {
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
[[nodiscard]] inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
// Quat takes w first, while btQuaternion takes it last: the identity (0, 0, 0, 1) in Bullet's
// order becomes Quat(1, 0, 0, 0).
[[nodiscard]] inline Quat ToRv(const btQuaternion& q) {
    return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                static_cast<float>(q.z()));
}
[[nodiscard]] inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}
// One NaN or infinite component is enough to make this false.
[[nodiscard]] inline bool IsFinite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace rv::detail
