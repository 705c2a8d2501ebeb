/*
 * Hooks two limb solvers to named bones in the hierarchy and runs them late in the frame. Awake
 * fills in bones and defaults only when neither arm has bones yet; LateUpdate then solves an arm
 * only while it has a target.
 */
#include "platform/ik/BipedIK.h"

#include "platform/animation/Skeleton.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

#include <array>

namespace rv {
namespace {

void FindBones(Transform* t, std::array<Transform*, kBoneCount>& found) {
    for (Transform* child : t->children()) {
        const int i = Skeleton::Find(child->gameObject()->name());
        // The walk goes parent before child, so the first transform with a given bone name wins
        // and later duplicates are ignored.
        if (i >= 0 && !found[i]) {
            found[i] = child;
        }
        FindBones(child, found);
    }
}

}  // namespace

void BipedIK::Awake() {
    if (!leftHand.IsValid() && !rightHand.IsValid()) {
        SetUpHumanoid();
    }
}

bool BipedIK::FindArmBones() {
    std::array<Transform*, kBoneCount> found{};
    FindBones(transform(), found);
    auto b = [&](Bone bone) { return found[BoneIndex(bone)]; };
    leftHand.SetBones(b(Bone::LeftUpperArm), b(Bone::LeftLowerArm), b(Bone::LeftHand));
    rightHand.SetBones(b(Bone::RightUpperArm), b(Bone::RightLowerArm), b(Bone::RightHand));
    return leftHand.IsValid() && rightHand.IsValid();
}

bool BipedIK::SetUpHumanoid() {
    const bool found = FindArmBones();
    for (LimbIKSolver* s : {&leftHand, &rightHand}) {
        s->positionWeight = 1;
        s->rotationWeight = 0;
        s->bendModifier = BendModifier::Arm;
    }
    return found;
}

void BipedIK::LateUpdate() {
    // The flag allows a single retry, so a rig without arms costs one more search and one warning.
    // Calling FindArmBones directly keeps weights changed since Awake.
    if ((!leftHand.IsValid() || !rightHand.IsValid()) && !lookedAgain_) {
        lookedAgain_ = true;
        if (!FindArmBones()) {
            LogWarning("IK rig on '", gameObject()->name(), "': arm bones not found");
        }
    }
    // An arm without a target has nothing to reach for.
    if (leftHand.target()) {
        leftHand.Solve();
    }
    if (rightHand.target()) {
        rightHand.Solve();
    }
}

}  // namespace rv
