// The humanoid skeleton every character of the game shares: bone names,
// parents, rest offsets, lengths, capsule radii and mass shares, in one table
// that code can iterate (the animator binds bones by these names, the ragdoll
// builds its bodies from the same rows).
//
// Units: metres, for a 1.8 m person whose feet stand on the character
// object's origin. Frames: every bone's rest rotation is the identity, so in
// the rest pose each bone's axes are the character's (Y up, Z forward, X
// right). A bone's joint sits at `offset` in its parent's frame; the bone runs
// from its joint along `direction` for `length` metres. Rest pose: standing,
// arms hanging at the sides.
//
// Names are tested by game code: the pelvis contains "Hip", the head "Head",
// the hands "Hand", and no other bone contains those words.
#pragma once

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace rv {

class Transform;
struct Pose;

enum class Bone : uint8_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
};

inline constexpr int kBoneCount = 17;

[[nodiscard]] constexpr int BoneIndex(Bone b) {
    return static_cast<int>(b);
}

struct BoneDef {
    const char* name;
    int parent;          // index into the table, -1 for the root (Hips)
    Vec3 offset;         // joint position in the parent's frame (the root's: above the feet)
    Vec3 direction;      // unit vector from the joint toward the bone's tip, rest frame
    float length;        // joint to tip
    float radius;        // capsule radius around the bone
    float massFraction;  // share of the body's mass; the shares add up to 1
};

class Skeleton {
public:
    [[nodiscard]] static const std::array<BoneDef, kBoneCount>& Bones();
    [[nodiscard]] static const BoneDef& Get(Bone b) { return Bones()[BoneIndex(b)]; }
    [[nodiscard]] static const BoneDef& Get(int index) { return Bones()[index]; }
    // Index of the bone with exactly this name, or -1.
    [[nodiscard]] static int Find(std::string_view name);
    // The bone on the other side of the body (Hips, Spine... map to themselves).
    [[nodiscard]] static Bone Mirror(Bone b);

    // Joint positions in the character's frame for `pose` (forward kinematics).
    [[nodiscard]] static std::array<Vec3, kBoneCount> JointPositions(const Pose& pose);
    // Where a bone's tip lies in the character's frame for `pose`.
    [[nodiscard]] static Vec3 TipPosition(const Pose& pose, Bone b);

    // Creates one scene object per bone under `parent`, named and placed in
    // the rest pose, parents before children. Returns their transforms in
    // table order.
    static std::vector<Transform*> CreateBoneObjects(Transform* parent);
};

}  // namespace rv
