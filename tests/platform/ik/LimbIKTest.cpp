/*
 * Checks arm and aim solving from bare math up to components in a running frame. SolveTwoBone is
 * tested alone on points, then LimbIKSolver moves three arm bones of a humanoid skeleton, then
 * BipedIK does so after an Animator, and AimIK turns the spine and neck. The solvers start from
 * the pose the bones hold at that moment and write the result back into them, so consecutive
 * solves in a test build on each other unless the pose is restored.
 */
#include "platform/ik/LimbIKSolver.h"

#include "platform/animation/Animator.h"
#include "platform/animation/Skeleton.h"
#include "platform/ik/AimIK.h"
#include "platform/ik/BipedIK.h"
#include "platform/ik/TwoBoneIK.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// Same lengths as the skeleton's arm in the later tests, so the reach is 0.56 throughout.
constexpr float kUpper = 0.3f;
constexpr float kLower = 0.26f;

TEST(TwoBoneIK, ReachesAReachableTargetWithBonesKeptAndBendingTowardTheHint) {
    const Vec3 root(0, 1.4f, 0);
    // About 0.46 from the root, well within 0.56, so the elbow has to bend to keep both bone
    // lengths.
    const Vec3 target(0.1f, 1.2f, 0.4f);
    // A direction from the root-target line, not a point in space.
    const Vec3 hint(0, -1, 0);
    const TwoBoneSolution s = SolveTwoBone(root, kUpper, kLower, target, hint);
    EXPECT_TRUE(s.reached);
    EXPECT_NEAR(glm::distance(s.end, target), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(root, s.middle), kUpper, 1e-5f);
    EXPECT_NEAR(glm::distance(s.middle, s.end), kLower, 1e-5f);
    // The elbow lies on the hint's side of the shoulder-hand line.
    const Vec3 line = glm::normalize(target - root);
    // Removes the part along the line and leaves the elbow's sideways offset. Here that is about
    // 0.16 long with about 0.14 pointing down, clear of the 0.05 limit.
    const Vec3 off = (s.middle - root) - line * glm::dot(s.middle - root, line);
    EXPECT_GT(glm::dot(off, hint), 0.05f);
}

struct OutOfReach {
    const char* name;
    Vec3 target;
    Vec3 hint;
};

class TwoBoneOutOfReachTest : public ::testing::TestWithParam<OutOfReach> {};

TEST_P(TwoBoneOutOfReachTest, StaysFiniteAndGetsAsCloseAsItCan) {
    const OutOfReach& c = GetParam();
    const Vec3 root(0, 1.4f, 0);
    const TwoBoneSolution s = SolveTwoBone(root, kUpper, kLower, c.target, c.hint);
    ASSERT_TRUE(math::IsFinite(s.middle)) << c.name;
    ASSERT_TRUE(math::IsFinite(s.end)) << c.name;
    EXPECT_NEAR(glm::distance(root, s.middle), kUpper, 1e-4f) << c.name;
    EXPECT_NEAR(glm::distance(s.middle, s.end), kLower, 1e-4f) << c.name;
    const float d = glm::distance(root, c.target);
    // Only the two far cases get here. For the others, finite points and kept bone lengths are
    // what is asked.
    if (d > kUpper + kLower) {
        EXPECT_FALSE(s.reached);
        // Straight, pointing at the target.
        EXPECT_NEAR(glm::distance(root, s.end), kUpper + kLower, 1e-4f) << c.name;
        EXPECT_GT(glm::dot(glm::normalize(s.end - root), glm::normalize(c.target - root)), 0.9999f);
    }
}

// These cases take away a direction the solution is built from. A hint along the line has no
// sideways part, a target at the shoulder gives no line at all, and a zero hint names no side. The
// shoulder case is also too near to reach, as the hand cannot come closer than 0.30 - 0.26 = 0.04.
INSTANTIATE_TEST_SUITE_P(Cases, TwoBoneOutOfReachTest,
                         ::testing::Values(OutOfReach{"far ahead", {0, 1.4f, 5}, {0, -1, 0}},
                                           OutOfReach{
                                               "far, hint along the line", {0, 1.4f, 5}, {0, 0, 1}},
                                           OutOfReach{"at the shoulder", {0, 1.4f, 0}, {0, -1, 0}},
                                           OutOfReach{"no hint", {0.2f, 1.3f, 0.1f}, {0, 0, 0}}));

// An arm of the humanoid skeleton, standing at the origin facing +z.
class LimbIKTest : public ::testing::Test {
protected:
    // Members initialise in this order and depend on it: the loop takes the scene, the character
    // is created in it, and the bones hang under the character.
    Scene scene;
    FrameLoop loop{scene};
    GameObject* character = scene.CreateObject("Character");
    std::vector<Transform*> bones = Skeleton::CreateBoneObjects(character->transform());
    LimbIKSolver solver;

    Transform* B(Bone b) { return bones[BoneIndex(b)]; }
    void SetUp() override {
        B(Bone::RightLowerArm)->SetLocalEulerAngles({-20, 0, 0});  // a soft elbow
        // Comes after the elbow is posed, so the solver receives a limb that is already bent.
        solver.SetBones(B(Bone::RightUpperArm), B(Bone::RightLowerArm), B(Bone::RightHand));
    }
    [[nodiscard]] Vec3 Wrist() { return B(Bone::RightHand)->position(); }
};

TEST_F(LimbIKTest, HandReachesAReachableTargetAndTheElbowBendsLikeAnArm) {
    solver.IKPosition = {0.25f, 1.25f, 0.4f};
    // Leaves the hand's rotation out, so only the position goal is at work.
    solver.rotationWeight = 0;
    solver.bendModifier = BendModifier::Arm;
    solver.Solve();
    EXPECT_NEAR(glm::distance(Wrist(), solver.IKPosition), 0, 1e-3f);
    const Vec3 shoulder = B(Bone::RightUpperArm)->position();
    const Vec3 elbow = B(Bone::RightLowerArm)->position();
    EXPECT_NEAR(glm::distance(shoulder, elbow), 0.30f, 1e-4f);
    EXPECT_NEAR(glm::distance(elbow, Wrist()), 0.26f, 1e-4f);
    EXPECT_LT(elbow.y, (shoulder.y + Wrist().y) / 2);  // elbow down
    EXPECT_GT(elbow.x, shoulder.x - 0.01f);            // and not across the body
}

TEST_F(LimbIKTest, UnreachableTargetStretchesTheArmTowardItWithoutNaN) {
    solver.IKPosition = {3, 4, 10};
    // Repeated solves start from an arm that is already straight, where the current pose no longer
    // shows which way to bend.
    for (int i = 0; i < 3; ++i) {
        solver.Solve();
    }
    const Vec3 shoulder = B(Bone::RightUpperArm)->position();
    for (Bone b : {Bone::RightUpperArm, Bone::RightLowerArm, Bone::RightHand}) {
        ASSERT_TRUE(math::IsFinite(B(b)->position()));
        ASSERT_TRUE(math::IsFinite(B(b)->rotation()));
    }
    EXPECT_NEAR(glm::distance(shoulder, Wrist()), 0.56f, 1e-3f);
    EXPECT_GT(
        glm::dot(glm::normalize(Wrist() - shoulder), glm::normalize(solver.IKPosition - shoulder)),
        0.999f);
}

TEST_F(LimbIKTest, WeightsBlendFromTheAnimatedPose) {
    const Vec3 animated = Wrist();
    const Quat handLocal = B(Bone::RightHand)->localRotation();
    // Half weight should cover half of this offset, hence the (0, 0.1, 0.1) expected below.
    solver.IKPosition = animated + Vec3(0, 0.2f, 0.2f);
    solver.IKRotation = math::Euler(0, 90, 0);
    solver.positionWeight = 0.5f;
    solver.rotationWeight = 0;
    solver.Solve();
    EXPECT_NEAR(glm::distance(Wrist(), animated + Vec3(0, 0.1f, 0.1f)), 0, 1e-3f);
    // Compared in local space because the hand still turns with the forearm. Its world rotation
    // may change even at rotation weight 0.
    EXPECT_LT(math::Angle(B(Bone::RightHand)->localRotation(), handLocal), 0.01f);

    // The pose is not reset. With the weights swapped, the hand must now take the goal's world
    // rotation.
    solver.positionWeight = 0;
    solver.rotationWeight = 1;
    solver.Solve();
    EXPECT_LT(math::Angle(B(Bone::RightHand)->rotation(), solver.IKRotation), 0.05f);

    const Vec3 before = Wrist();
    const Quat rotationBefore = B(Bone::RightHand)->rotation();
    solver.positionWeight = 0;
    solver.rotationWeight = 0;
    // Far out of reach, so even a slight pull at zero weight would break the exact comparisons
    // below.
    solver.IKPosition = {5, 5, 5};
    solver.Solve();
    EXPECT_EQ(Wrist(), before);
    EXPECT_EQ(B(Bone::RightHand)->rotation(), rotationBefore);
}

TEST_F(LimbIKTest, BendGoalPullsTheElbowItsWay) {
    GameObject* goal = scene.CreateObject("ElbowGoal");
    goal->transform()->SetPosition({0.8f, 1.3f, 0.1f});  // out to the right
    solver.SetBendGoal(goal->transform());
    solver.bendModifier = BendModifier::Goal;
    solver.rotationWeight = 0;
    solver.IKPosition = {0.2f, 1.3f, 0.35f};
    solver.Solve();
    EXPECT_NEAR(glm::distance(Wrist(), solver.IKPosition), 0, 1e-3f);
    const Vec3 shoulder = B(Bone::RightUpperArm)->position();
    const Vec3 elbow = B(Bone::RightLowerArm)->position();
    const Vec3 line = glm::normalize(solver.IKPosition - shoulder);
    // The elbow's offset from the shoulder-target line, as in the first test. It must point toward
    // +x, where the goal stands.
    const Vec3 off = (elbow - shoulder) - line * glm::dot(elbow - shoulder, line);
    EXPECT_GT(off.x, 0.05f);
}

TEST_F(LimbIKTest, TargetTransformDrivesTheSolve) {
    GameObject* ball = scene.CreateObject("BallPoint");
    ball->transform()->SetPosition({0.3f, 1.1f, 0.3f});
    ball->transform()->SetEulerAngles({0, 30, 0});
    // IKPosition and IKRotation are not set here, so position and rotation can only come from the
    // transform, at the solver's default weights.
    solver.SetTarget(ball->transform());
    solver.Solve();
    EXPECT_NEAR(glm::distance(Wrist(), ball->transform()->position()), 0, 1e-3f);
    EXPECT_LT(math::Angle(B(Bone::RightHand)->rotation(), ball->transform()->rotation()), 0.05f);
}

TEST_F(LimbIKTest, BipedRigRunsAfterTheAnimatorAndLetsGoWhenSwitchedOff) {
    auto* animator = character->AddComponent<Animator>();
    auto clip = std::make_shared<AnimationClip>("ArmsForward", 1.0f, true);
    clip->KeyBone(Bone::RightUpperArm, 0, {-80, 0, 0});
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Hold", clip);
    animator->SetController(controller);
    auto* biped = character->AddComponent<BipedIK>();
    GameObject* ball = scene.CreateObject("BallPoint");
    ball->transform()->SetPosition({0.2f, 1.1f, 0.35f});
    biped->rightHand.SetTarget(ball->transform());

    // Both components write the same arm in this frame. The hand ends on the ball only if BipedIK
    // runs second, since the clip would otherwise put the arm back.
    loop.RunFrame(1 / 60.0f);
    EXPECT_NEAR(glm::distance(Wrist(), ball->transform()->position()), 0, 1e-3f);
    biped->SetEnabled(false);
    // With the rig off, the Animator's pose has to replace the solved one within a single frame.
    // The ball is at z = 0.35, so z > 0.4 cannot be a leftover of the solve.
    loop.RunFrame(1 / 60.0f);
    EXPECT_GT(glm::distance(Wrist(), ball->transform()->position()), 0.1f);
    EXPECT_GT(Wrist().z, 0.4f);  // back where the clip holds it, straight forward
}

TEST_F(LimbIKTest, AimSolverAtZeroWeightLeavesThePoseAndAtFullWeightAims) {
    auto* aim = character->AddComponent<AimIK>();
    aim->SetAimTransform(B(Bone::Head));
    // Listed from the spine up to the neck, with the share growing toward the head.
    aim->AddBone(B(Bone::Spine), 0.3f);
    aim->AddBone(B(Bone::Chest), 0.5f);
    aim->AddBone(B(Bone::Neck), 1.0f);
    aim->IKPosition = {2, 1.0f, 2};
    std::vector<Quat> before;
    for (Transform* t : bones) {
        before.push_back(t->localRotation());
    }
    // The weight has not been set yet, so this relies on a default of 0 and expects exactly
    // unchanged rotations.
    aim->Solve();
    for (size_t i = 0; i < bones.size(); ++i) {
        EXPECT_EQ(bones[i]->localRotation(), before[i]);
    }
    // Angle in degrees between the head's aim axis and the target. It reads the head's position
    // afresh because bending the spine moves it, and clamps because rounding can push the dot
    // product past 1, where acos gives NaN.
    auto aimError = [&] {
        const Vec3 pointing = B(Bone::Head)->rotation() * aim->axis;
        const Vec3 wanted = glm::normalize(aim->IKPosition - B(Bone::Head)->position());
        return std::acos(std::clamp(glm::dot(pointing, wanted), -1.0f, 1.0f)) * math::kRad2Deg;
    };
    const float start = aimError();
    aim->weight = 0.5f;
    aim->Solve();
    const float half = aimError();
    // Half weight need not halve the angle exactly. Between a quarter and three quarters of the
    // starting error is accepted.
    EXPECT_LT(half, start * 0.75f);
    EXPECT_GT(half, start * 0.25f);
    // Restores the first pose, so the full-weight solve has the whole error to remove, not what
    // the half-weight one left.
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i]->SetLocalRotation(before[i]);
    }
    aim->weight = 1;
    aim->Solve();
    EXPECT_LT(aimError(), 1.0f);
}

}  // namespace
}  // namespace rv
