/*
 * Holds the bone table and derives from it the name lookup, joint and tip positions and the scene
 * objects for a character. Rows stand in the order of the Bone enum, and a parent precedes its
 * children. Forward kinematics and object creation both rely on that to finish in a single pass,
 * so a new bone must respect both orders.
 */
#include "platform/animation/Skeleton.h"

#include "platform/animation/Pose.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace rv {
namespace {

const Vec3 kUp{0, 1, 0};
const Vec3 kDown{0, -1, 0};
// Slopes down toward the toes: over the 0.20 m foot the tip drops about 0.057 m, from the ankle at
// 0.07 m to roughly 0.013 m above the ground.
const Vec3 kFootDir = glm::normalize(Vec3(0, -0.3f, 1));

// Hips stand 0.98 m above the feet; shoulders at 1.46 m, head top at 1.80 m,
// ankles 0.07 m above the ground.
const std::array<BoneDef, kBoneCount> kBones = {{
    {"Hips", -1, {0, 0.98f, 0}, kUp, 0.10f, 0.14f, 0.142f},
    {"Spine", 0, {0, 0.10f, 0}, kUp, 0.18f, 0.13f, 0.130f},
    {"Chest", 1, {0, 0.18f, 0}, kUp, 0.24f, 0.15f, 0.156f},
    {"Neck", 2, {0, 0.24f, 0}, kUp, 0.11f, 0.05f, 0.010f},
    {"Head", 3, {0, 0.11f, 0}, kUp, 0.19f, 0.10f, 0.070f},
    {"LeftUpperArm", 2, {-0.19f, 0.20f, 0}, kDown, 0.30f, 0.05f, 0.027f},
    {"LeftLowerArm", 5, {0, -0.30f, 0}, kDown, 0.26f, 0.04f, 0.016f},
    {"LeftHand", 6, {0, -0.26f, 0}, kDown, 0.18f, 0.04f, 0.006f},
    {"RightUpperArm", 2, {0.19f, 0.20f, 0}, kDown, 0.30f, 0.05f, 0.027f},
    {"RightLowerArm", 8, {0, -0.30f, 0}, kDown, 0.26f, 0.04f, 0.016f},
    {"RightHand", 9, {0, -0.26f, 0}, kDown, 0.18f, 0.04f, 0.006f},
    {"LeftUpperLeg", 0, {-0.10f, -0.07f, 0}, kDown, 0.43f, 0.08f, 0.140f},
    {"LeftLowerLeg", 11, {0, -0.43f, 0}, kDown, 0.41f, 0.06f, 0.043f},
    {"LeftFoot", 12, {0, -0.41f, 0}, kFootDir, 0.20f, 0.045f, 0.014f},
    {"RightUpperLeg", 0, {0.10f, -0.07f, 0}, kDown, 0.43f, 0.08f, 0.140f},
    {"RightLowerLeg", 14, {0, -0.43f, 0}, kDown, 0.41f, 0.06f, 0.043f},
    {"RightFoot", 15, {0, -0.41f, 0}, kFootDir, 0.20f, 0.045f, 0.014f},
}};

}  // namespace

const std::array<BoneDef, kBoneCount>& Skeleton::Bones() {
    return kBones;
}

// The match is exact and case-sensitive, and a found index equals the bone's enum value.
int Skeleton::Find(std::string_view name) {
    for (int i = 0; i < kBoneCount; ++i) {
        if (name == kBones[i].name) {
            return i;
        }
    }
    return -1;
}

// Applying it twice gives the original bone. A new paired bone needs a case in both directions, or
// it falls to the default and maps to itself.
Bone Skeleton::Mirror(Bone b) {
    switch (b) {
        case Bone::LeftUpperArm:
            return Bone::RightUpperArm;
        case Bone::LeftLowerArm:
            return Bone::RightLowerArm;
        case Bone::LeftHand:
            return Bone::RightHand;
        case Bone::RightUpperArm:
            return Bone::LeftUpperArm;
        case Bone::RightLowerArm:
            return Bone::LeftLowerArm;
        case Bone::RightHand:
            return Bone::LeftHand;
        case Bone::LeftUpperLeg:
            return Bone::RightUpperLeg;
        case Bone::LeftLowerLeg:
            return Bone::RightLowerLeg;
        case Bone::LeftFoot:
            return Bone::RightFoot;
        case Bone::RightUpperLeg:
            return Bone::LeftUpperLeg;
        case Bone::RightLowerLeg:
            return Bone::LeftLowerLeg;
        case Bone::RightFoot:
            return Bone::LeftFoot;
        default:
            return b;
    }
}

std::array<Vec3, kBoneCount> Skeleton::JointPositions(const Pose& pose) {
    std::array<Vec3, kBoneCount> joints;
    std::array<Quat, kBoneCount> world;
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneDef& b = kBones[i];
        if (b.parent < 0) {
            joints[i] = b.offset + pose.rootOffset;
            world[i] = pose.rotations[i];
        } else {
            // Only the ancestors' rotations move a joint; the bone's own rotation joins in on the
            // next line and affects its children. At rest the left shoulder comes out at 0.98 +
            // 0.10 + 0.18 + 0.20 = 1.46 m.
            joints[i] = joints[b.parent] + world[b.parent] * b.offset;
            world[i] = world[b.parent] * pose.rotations[i];
        }
    }
    return joints;
}

Vec3 Skeleton::TipPosition(const Pose& pose, Bone bone) {
    const int target = BoneIndex(bone);
    // Walk up once to compose the world rotation, then reuse the joints.
    const auto joints = JointPositions(pose);
    Quat world = math::Identity();
    for (int i = target; i >= 0; i = kBones[i].parent) {
        // Each ancestor is multiplied on the left, which yields root * ... * target, the same
        // order as in JointPositions.
        world = pose.rotations[i] * world;
    }
    const BoneDef& b = kBones[target];
    return joints[target] + world * (b.direction * b.length);
}

// An empty result means failure: nothing was created. Otherwise the entries can be indexed with
// BoneIndex; they are plain pointers and convey no ownership.
std::vector<Transform*> Skeleton::CreateBoneObjects(Transform* parent) {
    std::vector<Transform*> out;
    if (!parent || !parent->gameObject() || !parent->gameObject()->scene()) {
        LogError("skeleton: no parent object to build the bones under");
        return out;
    }
    Scene* scene = parent->gameObject()->scene();
    out.reserve(kBoneCount);
    for (const BoneDef& b : kBones) {
        // The parent's transform is already in the list because its row came earlier.
        Transform* p = b.parent < 0 ? parent : out[b.parent];
        GameObject* o = scene->CreateObject(b.name, p);
        o->transform()->SetLocalPosition(b.offset);
        out.push_back(o->transform());
    }
    return out;
}

}  // namespace rv
