/*
 * Builds rotations from degrees or directions, reads them back as euler angles, and steps or
 * blends angles and quaternions. Normalized() is the shared guard: the functions that take a
 * direction pass it through there, and LookRotation() and FromToRotation() turn its zero result
 * into the identity rotation. Angles are degrees at the interface and radians only inside the
 * trigonometric calls.
 */
#include "platform/core/Math.h"

#include <glm/gtx/quaternion.hpp>

namespace rv::math {

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, Normalized(axis));
}

Quat Euler(const Vec3& d) {
    return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) {
        r += 360.0f;
    }
    // A tiny negative angle plus 360 rounds to exactly 360 in float, which would leave [0, 360).
    return r >= 360.0f ? 0.0f : r;
}
}  // namespace

Vec3 EulerAngles(const Quat& qIn) {
    // R = Ry * Rx * Rz; read the angles back from the matrix entries.
    const Mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row].
    const float m12 = m[2][1];  // row 1, col 2 = -sin(x)
    // Rounding can push the entry slightly past 1, where asin gives NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = Normalized(forward);
    if (f == Vec3(0)) {
        return Identity();
    }
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: pick any perpendicular right vector.
        r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    }
    r = glm::normalize(r);
    // Recomputed because `up` need not be perpendicular to f. With f = Z and up = Y, r is X and u
    // comes back as Y.
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(Mat3(r, u, f)));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Normalized(from);
    const Vec3 b = Normalized(to);
    if (a == Vec3(0) || b == Vec3(0)) {
        return Identity();
    }
    return glm::rotation(a, b);
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the abs; the min keeps acos within its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

// Result lies in (-180, 180]. From 350 to 10, fmod gives -340 and adding 360 gives 20, the short
// way round.
float DeltaAngle(float current, float target) {
    float delta = std::fmod(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta <= -180.0f) {
        delta += 360.0f;
    }
    return delta;
}

float LerpAngle(float a, float b, float t) {
    // Not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 Normalized(const Vec3& v) {
    const float len = glm::length(v);
    // A NaN length fails the first comparison, so it gives zero too.
    return len > 1e-6f && std::isfinite(len) ? v / len : Vec3(0);
}

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace rv::math
