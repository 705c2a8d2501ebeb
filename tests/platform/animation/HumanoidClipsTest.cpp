/*
 * Checks the stock humanoid clips in two stages. The first tests sample clips straight into poses,
 * let Skeleton turn each pose into joint and tip positions, and hold those against limits on
 * height, reach and speed, with +y up and +z forward. The later tests play the stock controllers
 * through an Animator on a character in a Scene, stepping a FrameLoop at 60 frames a second. There
 * the evidence is the current state's name, the counts kept by the fixture's event and log
 * callbacks, and the bone transforms.
 */
#include "platform/animation/HumanoidClips.h"

#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/core/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rv {
namespace {

// Passes the clip's own loop flag, so looping and one-shot clips are each sampled in their own
// mode.
Pose At(const clips::ClipPtr& clip, float t) {
    Pose p;
    clip->SamplePose(t, clip->loop(), p);
    return p;
}

// Gives the joint where the bone begins, relative to the character; tests that need the far end,
// such as a wrist or hand, call Skeleton::TipPosition instead.
Vec3 Joint(const Pose& p, Bone b) {
    return Skeleton::JointPositions(p)[BoneIndex(b)];
}

struct Range {
    // The bounds start inverted so that the first Add sets both. With nothing added, span() is
    // hugely negative and fails the lower limits.
    float lo = 1e9f, hi = -1e9f;
    void Add(float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    [[nodiscard]] float span() const { return hi - lo; }
};

TEST(HumanoidClips, WalkLiftsEachFootAndBobsThePelvisAtTheSteps) {
    const auto walk = clips::Walk();
    Range left, right, pelvis;
    float lowestPelvisPhase = 0, lowest = 1e9f;
    // Covers phases 0 to 0.99. Phase 1 is left out because it is the same point of the cycle as 0.
    for (int i = 0; i < 100; ++i) {
        const float t = walk->length() * i / 100.0f;
        const Pose p = At(walk, t);
        left.Add(Joint(p, Bone::LeftFoot).y);
        right.Add(Joint(p, Bone::RightFoot).y);
        const float h = Joint(p, Bone::Hips).y;
        pelvis.Add(h);
        if (h < lowest) {
            lowest = h;
            lowestPelvisPhase = t / walk->length();
        }
    }
    EXPECT_GT(left.span(), 0.08f);
    EXPECT_GT(right.span(), 0.08f);
    EXPECT_GT(pelvis.span(), 0.02f);
    EXPECT_LT(pelvis.span(), 0.08f);
    // The pelvis is lowest with the legs split, at a step.
    const float fromStep =
        std::min({lowestPelvisPhase, std::abs(lowestPelvisPhase - 0.5f), 1.0f - lowestPelvisPhase});
    // The distance wraps around the cycle, with steps at phases 0 and 0.5. A lowest point at 0.97
    // gives min(0.97, 0.47, 0.03) = 0.03 and passes, while one at 0.25, midway between steps,
    // gives 0.25 and fails.
    EXPECT_LT(fromStep, 0.08f);
}

// On the ground the stance foot travels backward under the body at the speed
// the clip is made for; a leg swinging the wrong way would show here first.
struct GaitCase {
    const char* name;
    // A function pointer rather than a clip, so the clip is built when the test runs and not while
    // the suite is being registered.
    clips::ClipPtr (*clip)();
    float speed;
    float from, to;  // a stretch of the left foot's stance, as phases
};

class GaitTest : public ::testing::TestWithParam<GaitCase> {};

TEST_P(GaitTest, StanceFootMovesBackAtTheClipSpeedAndStaysLow) {
    const GaitCase& g = GetParam();
    const auto clip = g.clip();
    const float t0 = g.from * clip->length();
    const float t1 = g.to * clip->length();
    // Earlier z minus later z, so backward travel is positive. A foot going from z 0.3 to -0.3
    // gives 0.6; one swinging forward gives a negative speed and fails below.
    const float travelled =
        Joint(At(clip, t0), Bone::LeftFoot).z - Joint(At(clip, t1), Bone::LeftFoot).z;
    // This is the average over the whole stretch, with 30% allowed either way: for a speed of 2,
    // anything from 1.4 to 2.6 passes. The root velocity further down has to match far more
    // closely.
    EXPECT_NEAR(travelled / (t1 - t0), g.speed, g.speed * 0.3f) << g.name;
    for (float t = t0; t <= t1; t += 0.01f) {
        EXPECT_LT(Joint(At(clip, t), Bone::LeftFoot).y, 0.12f) << g.name << " at " << t;
    }
    EXPECT_FLOAT_EQ(clip->rootVelocity().z, g.speed);
}

// Both stretches lie in the first half of the cycle, which starts with the left foot in front. The
// walk uses 0.40 of its cycle and the run only 0.18, so a change to the stance timing of either
// clip must keep its stretch inside the stance.
INSTANTIATE_TEST_SUITE_P(
    Gaits, GaitTest,
    ::testing::Values(GaitCase{"walk", &clips::Walk, clips::kWalkSpeed, 0.05f, 0.45f},
                      GaitCase{"run", &clips::Run, clips::kRunSpeed, 0.08f, 0.26f}));

TEST(HumanoidClips, ArmsSwingAgainstTheLegs) {
    for (const auto& clip : {clips::Walk(), clips::Run()}) {
        // Time 0 is the step with the left leg ahead, so the right hand has to lead the left one
        // by more than 0.1.
        const Pose leftLegForward = At(clip, 0);
        EXPECT_GT(Joint(leftLegForward, Bone::LeftFoot).z,
                  Joint(leftLegForward, Bone::RightFoot).z);
        EXPECT_GT(Skeleton::TipPosition(leftLegForward, Bone::RightHand).z,
                  Skeleton::TipPosition(leftLegForward, Bone::LeftHand).z + 0.1f)
            << clip->name();
    }
}

TEST(HumanoidClips, StepEventsFallWhereAFootIsDownInFront) {
    for (const auto& clip : {clips::Walk(), clips::Run()}) {
        int steps = 0;
        for (const AnimationEvent& e : clip->events()) {
            // An event with any other name ends the whole test here, including the clips not yet
            // reached.
            ASSERT_EQ(e.function, clips::kStepEvent);
            const Pose p = At(clip, e.time);
            const Vec3 hips = Joint(p, Bone::Hips);
            const Vec3 l = Joint(p, Bone::LeftFoot);
            const Vec3 r = Joint(p, Bone::RightFoot);
            // The event does not say which foot landed, so the one further forward is taken as the
            // landing foot.
            const Vec3 front = l.z > r.z ? l : r;
            EXPECT_GT(front.z - hips.z, 0.1f) << clip->name() << " at " << e.time;
            EXPECT_LT(front.y, 0.13f) << clip->name() << " at " << e.time;
            ++steps;
        }
        EXPECT_EQ(steps, 2) << clip->name();
    }
}

TEST(HumanoidClips, ThrowCocksBehindTheHeadAndReleasesInFront) {
    const auto throwClip = clips::Throw();
    // Has to be an ASSERT, since the next lines index the first event.
    ASSERT_EQ(throwClip->events().size(), 1u);
    EXPECT_EQ(throwClip->events()[0].function, clips::kReleaseEvent);
    EXPECT_FLOAT_EQ(throwClip->events()[0].time, clips::kThrowRelease);
    const Pose cocked = At(throwClip, 0.4f);
    // The tip of the lower arm is the wrist. At 0.4 s it has to be behind the chest joint and
    // above the shoulder, which is where the upper arm begins.
    const Vec3 cockedWrist = Skeleton::TipPosition(cocked, Bone::RightLowerArm);
    EXPECT_LT(cockedWrist.z, Joint(cocked, Bone::Chest).z);
    EXPECT_GT(cockedWrist.y, Joint(cocked, Bone::RightUpperArm).y);
    const Pose release = At(throwClip, clips::kThrowRelease);
    const Vec3 releaseHand = Skeleton::TipPosition(release, Bone::RightHand);
    EXPECT_GT(releaseHand.z, 0.5f);
    EXPECT_GT(releaseHand.y, 1.4f);
}

TEST(HumanoidClips, EveryClipStaysFiniteNearTheGroundAndJoinsUp) {
    const clips::ClipPtr all[] = {
        clips::Idle(),      clips::Walk(),      clips::Run(),           clips::PickUp(),
        clips::Throw(),     clips::Dodge(),     clips::FrontChestHit(), clips::BackChestHit(),
        clips::Dance(),     clips::Fall(),      clips::Dead(),          clips::GetUp(),
        clips::HandsIdle(), clips::HandsWalk(), clips::HandsShoot(),    clips::HandsPush()};
    const Pose standing = At(clips::Idle(), 0);
    for (const auto& clip : all) {
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test. These clips are excused from the ground check and the comparison with standing,
        // but not from the finite and joining checks.
        const bool hands = clip->name().rfind("Hands", 0) == 0;
        // Runs to 60 inclusive, so the exact end of the clip is sampled too.
        for (int i = 0; i <= 60; ++i) {
            const Pose p = At(clip, clip->length() * i / 60.0f);
            for (int b = 0; b < kBoneCount; ++b) {
                ASSERT_TRUE(math::IsFinite(p.rotations[b])) << clip->name();
                if (!hands) {
                    EXPECT_GT(Skeleton::TipPosition(p, static_cast<Bone>(b)).y, -0.08f)
                        << clip->name() << " " << Skeleton::Get(b).name << " at " << i;
                }
            }
        }
        const Pose first = At(clip, 0);
        const Pose last = At(clip, clip->length());
        // Fall ends lying and GetUp starts lying, so neither can begin and end in the same pose;
        // the next test covers how those two meet.
        if (clip->loop() || clip->name() == "Fall" || clip->name() == "GetUp") {
            continue;
        }
        // One-shot actions start and end standing, so they fade in and out cleanly.
        for (int b = 0; b < kBoneCount; ++b) {
            EXPECT_LT(math::Angle(first.rotations[b], last.rotations[b]), 0.5f)
                << clip->name() << " " << Skeleton::Get(b).name;
            if (!hands) {
                // Looser than the check above, because the action is compared with another clip's
                // first frame and not with its own start.
                EXPECT_LT(math::Angle(first.rotations[b], standing.rotations[b]), 15.0f)
                    << clip->name() << " " << Skeleton::Get(b).name;
            }
        }
    }
}

TEST(HumanoidClips, FallEndsLyingWhereGetUpStarts) {
    const Pose lying = clips::LyingPose();
    const Pose fallEnd = At(clips::Fall(), clips::Fall()->length());
    const Pose getUpStart = At(clips::GetUp(), 0);
    for (int b = 0; b < kBoneCount; ++b) {
        // Both ends are held to the same lying pose, so by way of it they can differ from each
        // other by no more than 0.02 in any bone.
        EXPECT_LT(math::Angle(fallEnd.rotations[b], lying.rotations[b]), 0.01f);
        EXPECT_LT(math::Angle(getUpStart.rotations[b], lying.rotations[b]), 0.01f);
    }
    EXPECT_LT(Skeleton::TipPosition(lying, Bone::Head).y, 0.2f);
    EXPECT_LT(Joint(lying, Bone::Hips).y, 0.2f);
    EXPECT_GT(Joint(At(clips::GetUp(), clips::GetUp()->length()), Bone::Hips).y, 0.95f);
}

// ---- the stock controllers over these clips -----------------------------------

class StockControllerTest : public ::testing::Test {
protected:
    // The scene must stay declared before the loop and the character, as both are initialised from
    // it, and members are built in declaration order and destroyed in reverse.
    Scene scene;
    FrameLoop loop{scene};
    GameObject* character = scene.CreateObject("Character");
    Animator* animator = nullptr;
    int releases = 0;
    int steps = 0;
    int errors = 0;
    int logId = 0;

    void SetUp() override {
        // Counts only Error messages. The tests expect zero straight after SetController, so a
        // controller that logs an error while being set fails there.
        logId = log::AddListener([this](LogLevel level, std::string_view) {
            errors += level == LogLevel::Error ? 1 : 0;
        });
        Skeleton::CreateBoneObjects(character->transform());
        animator = character->AddComponent<Animator>();
        // A bare component on the Animator's own object receives the clip events: their names are
        // registered as messages, and each one delivered raises a counter.
        auto* receiver = character->AddComponent<Component>();
        receiver->AddMessage(clips::kReleaseEvent, [this] { ++releases; });
        receiver->AddMessage(clips::kStepEvent, [this] { ++steps; });
    }
    // The listener captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { log::RemoveListener(logId); }
    // Advances in fixed frames, so Run(0.2f) is about 12 of them; summing floats can add one more.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1 / 60.0f) {
            loop.RunFrame(1 / 60.0f);
        }
    }
};

TEST_F(StockControllerTest, EnemyRunsStopsThrowsOnceAndFallsDead) {
    animator->SetController(controllers::Enemy());
    EXPECT_EQ(errors, 0);
    Run(0.2f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetTrigger("Run");
    Run(1.5f);
    EXPECT_TRUE(animator->IsInState("Run"));
    EXPECT_GE(steps, 3);
    animator->SetTrigger("Stop");
    Run(0.5f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetTrigger("Shot");
    Run(0.3f);
    EXPECT_TRUE(animator->IsInState("Throw"));
    Run(1.5f);
    // By now about 1.8 s have passed since the trigger: the throw has released exactly once and
    // returned to Idle without another trigger.
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetBool("Dead", true);
    Run(1.5f);
    EXPECT_TRUE(animator->IsInState("Dead"));
    // Reads the bone object itself, so the pose must have reached the scene and not just the state
    // name.
    EXPECT_LT(animator->GetBoneTransform(Bone::Head)->position().y, 0.5f);
}

TEST_F(StockControllerTest, PlayerBodyRevivesFromWhereItLay) {
    // Set before the Animator is disabled below, so that the fall is still its state when it is
    // enabled again.
    animator->keepStateOnDisable = true;
    animator->SetController(controllers::PlayerBody());
    EXPECT_EQ(errors, 0);
    animator->SetTrigger("Die");
    Run(0.3f);
    animator->SetEnabled(false);  // as the match does, 0.3 s after the knock-out
    Run(0.5f);
    animator->SetEnabled(true);
    animator->SetTrigger("Revive");
    Run(0.1f);
    // Either state will do, as the test does not fix when the change to GetUp comes. Idle would
    // mean the body had jumped upright.
    EXPECT_TRUE(animator->IsInState("Fall") || animator->IsInState("GetUp"));
    Run(3.0f);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(StockControllerTest, HandsBobWithVelocityAndReturnAfterShootAndPush) {
    animator->SetController(controllers::Hands());
    EXPECT_EQ(errors, 0);
    Transform* arm = animator->GetBoneTransform(Bone::RightUpperArm);
    // Lets the new velocity settle for 0.3 s, then returns the spread of the arm's local rotation
    // x component over 60 frames. It is a relative measure, useful only for comparing two
    // velocities.
    auto swing = [&](float velocity) {
        animator->SetFloat("Velocity", velocity);
        Run(0.3f);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 60; ++i) {
            loop.RunFrame(1 / 60.0f);
            const float y = arm->gameObject()->transform()->localRotation().x;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        return hi - lo;
    };
    // The two calls may be evaluated in either order; that does no harm, because each sets its own
    // velocity and settles first.
    EXPECT_GT(swing(9), 2 * swing(0));
    for (const char* action : {"Shoot", "Push"}) {
        // The same word is both the trigger and the state it leads to. Push starts from the Move
        // state that Shoot has returned to.
        animator->SetTrigger(action);
        Run(0.2f);
        EXPECT_TRUE(animator->IsInState(action));
        Run(1.0f);
        EXPECT_TRUE(animator->IsInState("Move")) << action;
    }
}

}  // namespace
}  // namespace rv
