/*
 * Checks the fixed skeleton table, then the positions computed from it. The table tests cover
 * names, parent order, proportions and mirroring; the last test poses real scene objects and
 * requires them to land where Skeleton::JointPositions puts the same joints.
 */
#include "platform/animation/Skeleton.h"

#include "platform/animation/Pose.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {
namespace {

// Counts bones, not occurrences, by case-sensitive substring, so "Hip" also finds "Hips".
int BonesContaining(const char* word) {
    int n = 0;
    for (const BoneDef& b : Skeleton::Bones()) {
        n += std::string(b.name).find(word) != std::string::npos ? 1 : 0;
    }
    return n;
}

TEST(Skeleton, NamesCarryTheWordsGameCodeTestsForAndNoOthers) {
    EXPECT_EQ(BonesContaining("Head"), 1);
    EXPECT_EQ(BonesContaining("Hip"), 1);
    EXPECT_EQ(BonesContaining("Hand"), 2);
    EXPECT_EQ(Skeleton::Find("Hips"), BoneIndex(Bone::Hips));
    EXPECT_EQ(Skeleton::Find("RightFoot"), BoneIndex(Bone::RightFoot));
    EXPECT_EQ(Skeleton::Find("Tail"), -1);
}

TEST(Skeleton, TableIsOrderedParentsFirstWithSensibleNumbers) {
    float mass = 0;
    for (int i = 0; i < kBoneCount; ++i) {
        const BoneDef& b = Skeleton::Get(i);
        // Parents come first, so one forward pass can place each bone from a finished parent. For
        // bone 0 this forces a negative parent.
        EXPECT_LT(b.parent, i) << b.name;
        EXPECT_GT(b.length, 0) << b.name;
        EXPECT_GT(b.radius, 0) << b.name;
        EXPECT_NEAR(glm::length(b.direction), 1.0f, 1e-5f) << b.name;
        mass += b.massFraction;
        const Bone mirror = Skeleton::Mirror(static_cast<Bone>(i));
        // A bone that is its own mirror passes only with an x offset of 0.
        EXPECT_FLOAT_EQ(Skeleton::Get(mirror).offset.x, -b.offset.x) << b.name;
    }
    EXPECT_EQ(Skeleton::Get(Bone::Hips).parent, -1);
    EXPECT_NEAR(mass, 1.0f, 1e-4f);
}

TEST(Skeleton, RestPoseIsAPersonOfOnePointEightMetres) {
    const Pose rest;
    EXPECT_NEAR(Skeleton::TipPosition(rest, Bone::Head).y, 1.8f, 0.01f);
    const Vec3 toe = Skeleton::TipPosition(rest, Bone::LeftFoot);
    EXPECT_NEAR(toe.y, 0.0f, 0.02f);
    EXPECT_GT(toe.z, 0.1f);  // feet point forward
    const auto joints = Skeleton::JointPositions(rest);
    EXPECT_LT(joints[BoneIndex(Bone::LeftUpperArm)].x, 0);  // left is -x
    EXPECT_NEAR(joints[BoneIndex(Bone::RightUpperArm)].y, 1.46f, 0.01f);
}

TEST(Skeleton, BoneObjectsMatchTheTableAndForwardKinematics) {
    Scene scene;
    GameObject* root = scene.CreateObject("Character");
    // Moved off the origin but not rotated, so subtracting this position below is enough to
    // compare with character-relative joints.
    root->transform()->SetPosition({3, 0, -2});
    const auto bones = Skeleton::CreateBoneObjects(root->transform());
    // An ASSERT, because the loops below index this list up to kBoneCount.
    ASSERT_EQ(static_cast<int>(bones.size()), kBoneCount);
    Pose pose;
    pose.Set(Bone::LeftUpperArm, {-60, 0, -10});
    pose.Set(Bone::LeftLowerArm, {-45, 0, 0});
    // Turning the spine as well as the arm makes errors in passing rotation from parent to child
    // show up.
    pose.Set(Bone::Spine, {20, 10, 0});
    pose.rootOffset = {0, -0.1f, 0.05f};
    for (int i = 0; i < kBoneCount; ++i) {
        EXPECT_EQ(bones[i]->gameObject()->name(), Skeleton::Get(i).name);
        const int parent = Skeleton::Get(i).parent;
        EXPECT_EQ(bones[i]->parent(), parent < 0 ? root->transform() : bones[parent]);
        bones[i]->SetLocalRotation(pose.rotations[i]);
    }
    // The root offset adds to the hips' rest offset; the other bones keep the local positions they
    // were created with.
    bones[0]->SetLocalPosition(Skeleton::Get(Bone::Hips).offset + pose.rootOffset);
    const auto joints = Skeleton::JointPositions(pose);
    for (int i = 0; i < kBoneCount; ++i) {
        const Vec3 world = bones[i]->position() - Vec3(3, 0, -2);
        EXPECT_NEAR(glm::distance(world, joints[i]), 0.0f, 1e-4f) << Skeleton::Get(i).name;
    }
}

}  // namespace
}  // namespace rv
