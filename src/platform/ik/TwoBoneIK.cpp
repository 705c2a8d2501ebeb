/*
 * Solves the triangle made by two bones and the line to the target, in the plane chosen by the
 * bend direction. PerpendicularTo supplies that direction and copes with hints that lie along the
 * line.
 */
#include "platform/ik/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

namespace rv {

Vec3 PerpendicularTo(const Vec3& axis, const Vec3& preferred, const Vec3& fallback) {
    for (const Vec3& v : {preferred, fallback, math::kUp, math::kRight}) {
        const Vec3 p = v - axis * glm::dot(v, axis);
        // The limit grows with the vector's length, so a long vector almost parallel to the axis
        // is turned down too.
        if (glm::length(p) > 1e-4f * std::max(1.0f, glm::length(v))) {
            return glm::normalize(p);
        }
    }
    return math::kForward;
}

TwoBoneSolution SolveTwoBone(const Vec3& root, float upperLength, float lowerLength,
                             const Vec3& target, const Vec3& bendHint) {
    TwoBoneSolution out;
    const float a = std::max(upperLength, 1e-5f);
    const float b = std::max(lowerLength, 1e-5f);
    const Vec3 toTarget = target - root;
    float distance = glm::length(toTarget);
    const Vec3 dir = distance > 1e-6f ? toTarget / distance : Vec3(0, -1, 0);
    const float reach = a + b;
    const float fold = std::abs(a - b);
    out.reached = distance <= reach && distance >= fold;
    // Keeps the triangle possible: bones of 3 and 4 allow distances from 1 to 7, so a target at 9
    // is solved as 7.
    distance = std::clamp(distance, fold, reach);
    // Law of cosines for the angle at the root between the limb line and the upper bone.
    const float cosRoot = std::clamp(
        (a * a + distance * distance - b * b) / (2 * a * distance + 1e-12f), -1.0f, 1.0f);
    const float sinRoot = std::sqrt(std::max(0.0f, 1 - cosRoot * cosRoot));
    const Vec3 bend = PerpendicularTo(dir, bendHint, {0, -1, 0});
    out.middle = root + a * (cosRoot * dir + sinRoot * bend);
    out.end = root + dir * distance;
    return out;
}

}  // namespace rv
