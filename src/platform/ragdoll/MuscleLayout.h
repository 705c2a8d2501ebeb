// The ragdoll's parts over the humanoid skeleton (Skeleton.h): which bones
// carry a body, the body's shape and mass share, and the joint to its parent
// part. Shared by the puppet and by anything that builds the same ragdoll on
// raw Bullet (the benchmark), so both simulate the same thing.
//
// Units: metres, degrees. Shapes sit in the bone's frame (rest: the
// character's axes, Y up); `center` is the body's origin there, which is
// also its centre of mass. Joint angles are the child bone's rotation
// relative to its parent part's bone, read as rotations about X (forward
// and back swing; positive swings a hanging limb backward and bends the
// torso forward), Z (sideways; must stay within -90..90) and Y (twist).
// Bones without a part (Spine, Neck, the feet) ride on the part below them.
#pragma once

#include "platform/animation/Skeleton.h"
#include "platform/core/Math.h"

#include <array>

namespace rv {

enum class MuscleShape : uint8_t { Box, Capsule, Sphere };

struct MuscleDef {
    Bone bone;
    int parent;  // index of the parent part in the table, -1 for the pelvis
    MuscleShape shape;
    Vec3 center;      // body origin in the bone's frame
    Vec3 size;        // box edges; capsule: x radius, y full height along Y; sphere: x radius
    float massShare;  // of the character's mass; the shares add up to 1
    Vec3 limitLow;    // limp joint limits about X, Y, Z in degrees
    Vec3 limitHigh;
};

inline constexpr int kMuscleCount = 13;

// Parents come before their children; the pelvis (Hips) is first.
[[nodiscard]] const std::array<MuscleDef, kMuscleCount>& MuscleLayout();
// Index of the part carried by `bone`, or -1.
[[nodiscard]] int MuscleIndexOf(Bone bone);

}  // namespace rv
