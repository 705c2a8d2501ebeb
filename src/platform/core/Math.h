// Vector maths for game and engine code.
// Conventions: Y up, Z forward, X right (left-handed); a positive pitch looks
// down; euler angles are degrees applied Z, then X, then Y. Only the renderer
// converts to GL clip space.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace rv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

[[nodiscard]] inline Quat Identity() {
    return Quat(1, 0, 0, 0);
}

// Rotation of euler angles in degrees, applied Z, then X, then Y.
[[nodiscard]] Quat Euler(const Vec3& degrees);
[[nodiscard]] inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3(x, y, z));
}
// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of Euler().
[[nodiscard]] Vec3 EulerAngles(const Quat& q);
[[nodiscard]] Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (Z) axis is `forward` and whose up is as close to `up` as possible.
[[nodiscard]] Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// Shortest rotation taking direction `from` to direction `to`.
[[nodiscard]] Quat FromToRotation(const Vec3& from, const Vec3& to);
[[nodiscard]] Quat Slerp(const Quat& a, const Quat& b, float t);
[[nodiscard]] float Angle(const Quat& a, const Quat& b);

[[nodiscard]] inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
[[nodiscard]] inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
[[nodiscard]] inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
[[nodiscard]] float LerpAngle(float a, float b, float t);
[[nodiscard]] float MoveTowards(float current, float target, float maxDelta);
[[nodiscard]] float DeltaAngle(float current, float target);
[[nodiscard]] inline float Length(const Vec3& v) {
    return glm::length(v);
}
[[nodiscard]] inline float Distance(const Vec3& a, const Vec3& b) {
    return glm::distance(a, b);
}
// Unit vector of v, or zero for a vector too short to have a direction.
[[nodiscard]] Vec3 Normalized(const Vec3& v);
[[nodiscard]] bool IsFinite(const Vec3& v);
[[nodiscard]] bool IsFinite(const Quat& q);

}  // namespace math
}  // namespace rv
