/*
 * Mixes two poses bone by bone, optionally limited to a mask, with the root offset blended
 * linearly alongside. Both blends clamp the weight, so they never extrapolate.
 */
#include "platform/animation/Pose.h"

namespace rv {

Quat Nlerp(const Quat& a, const Quat& b, float w) {
    // q and -q are the same rotation; flipping b when the dot product is negative keeps the blend
    // from going the long way round.
    const float sign = glm::dot(a, b) < 0 ? -1.0f : 1.0f;
    const Quat q = a * (1.0f - w) + b * (w * sign);
    const float len = glm::length(q);
    return len > 1e-8f ? q / len : a;
}

void BlendPoses(const Pose& a, const Pose& b, float w, Pose& out) {
    w = math::Clamp01(w);
    for (int i = 0; i < kBoneCount; ++i) {
        out.rotations[i] = Nlerp(a.rotations[i], b.rotations[i], w);
    }
    out.rootOffset = a.rootOffset + (b.rootOffset - a.rootOffset) * w;
}

void BlendPosesMasked(const Pose& a, const Pose& b, float w,
                      const std::array<bool, kBoneCount>& mask, Pose& out) {
    w = math::Clamp01(w);
    for (int i = 0; i < kBoneCount; ++i) {
        out.rotations[i] = mask[i] ? Nlerp(a.rotations[i], b.rotations[i], w) : a.rotations[i];
    }
    out.rootOffset = mask[BoneIndex(Bone::Hips)] ? a.rootOffset + (b.rootOffset - a.rootOffset) * w
                                                 : a.rootOffset;
}

}  // namespace rv
