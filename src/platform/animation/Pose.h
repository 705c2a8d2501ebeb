// A pose of the humanoid skeleton: one local rotation per bone, relative to
// the bone's rest rotation, and an offset of the root (Hips) from its rest
// position, in the character's frame, metres.
#pragma once

#include "platform/animation/Skeleton.h"
#include "platform/core/Math.h"

#include <array>

namespace rv {

struct Pose {
    Pose() { rotations.fill(math::Identity()); }

    std::array<Quat, kBoneCount> rotations;
    Vec3 rootOffset{0};

    [[nodiscard]] Quat& operator[](Bone b) { return rotations[BoneIndex(b)]; }
    [[nodiscard]] const Quat& operator[](Bone b) const { return rotations[BoneIndex(b)]; }
    // Sets a bone's rotation from euler degrees (applied Z, then X, then Y).
    void Set(Bone b, const Vec3& eulerDegrees) { (*this)[b] = math::Euler(eulerDegrees); }
};

// out = a blended toward b by w in [0, 1] (per-bone normalised lerp, which is
// what a cross-fade needs and much cheaper than slerp). `out` may alias `a`.
void BlendPoses(const Pose& a, const Pose& b, float w, Pose& out);

// Per-bone rotation blend; `mask[i]` false keeps a's bone i. Root offset follows
// the Hips bone's mask entry.
void BlendPosesMasked(const Pose& a, const Pose& b, float w,
                      const std::array<bool, kBoneCount>& mask, Pose& out);

// Normalised lerp of two rotations along the shorter arc.
[[nodiscard]] Quat Nlerp(const Quat& a, const Quat& b, float w);

}  // namespace rv
