// Two-bone limb solving in world space (metres). Given the root joint
// (shoulder), the bone lengths and a target for the end (hand), finds where
// the middle joint (elbow) goes so that the end lands on the target, bending
// toward `bendHint`. A target out of reach gets the limb straight and
// pointing at it; one too close gets the limb folded as far as it goes.
// Never returns NaN for finite input.
#pragma once

#include "platform/core/Math.h"

namespace rv {

struct TwoBoneSolution {
    Vec3 middle{0};  // where the middle joint goes
    Vec3 end{0};     // where the end lands (the target when reachable)
    bool reached = false;
};

[[nodiscard]] TwoBoneSolution SolveTwoBone(const Vec3& root, float upperLength, float lowerLength,
                                           const Vec3& target, const Vec3& bendHint);

// A direction perpendicular to `axis` (unit), taken from `preferred` when it
// has a usable perpendicular part, else from `fallback`, else any.
[[nodiscard]] Vec3 PerpendicularTo(const Vec3& axis, const Vec3& preferred, const Vec3& fallback);

}  // namespace rv
