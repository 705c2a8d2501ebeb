/*
 * Checks that motion made on physics ticks is drawn smoothly between the last two ticks. The first
 * tests drive PoseHistory directly: Record() stores a tick's pose, Rebase() restarts from a given
 * pose, and Blend() mixes the last two by a fraction. The later ones run whole frames and compare
 * each drawn matrix with the transform. A blend is expected only while the current pose is still
 * the one last recorded; otherwise the current pose is drawn unchanged.
 */
#include "RenderTestWorld.h"

#include "platform/render/PoseHistory.h"
#include "platform/testing/TestWorld.h"

#include <glm/gtc/matrix_transform.hpp>

namespace rv {
namespace {

// Builds the rotation first and then overwrites the fourth column, which holds the translation.
Mat4 At(const Vec3& p, float yawDegrees = 0) {
    Mat4 m = glm::mat4_cast(math::Euler(0, yawDegrees, 0));
    m[3] = Vec4(p, 1);
    return m;
}

TEST(PoseHistory, BlendsBetweenTheLastTwoTicks) {
    PoseHistory h;
    h.Record(At({0, 0, 0}, 0));
    h.Record(At({1, 0, 0}, 90));
    // A quarter of the way from 0 to 1 is x = 0.25, and a quarter of the turn from 0 to 90 degrees
    // is 22.5.
    const Mat4 m = h.Blend(At({1, 0, 0}, 90), 0.25f);
    EXPECT_NEAR(m[3].x, 0.25f, 1e-5f);
    const Vec3 forward = Mat3(m) * math::kForward;
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * math::kRad2Deg, 22.5f, 1e-3f);
}

TEST(PoseHistory, DrawsThePoseAsItIsWhenTheRuleSaysSo) {
    PoseHistory h;
    EXPECT_EQ(h.Blend(At({5, 0, 0}), 0.5f), At({5, 0, 0})) << "no ticks yet";
    h.Record(At({0, 0, 0}));
    h.Record(At({1, 0, 0}));
    EXPECT_EQ(h.Blend(At({3, 0, 0}), 0.5f), At({3, 0, 0})) << "moved since the tick";
    // Going from 1 to 9 in one tick is too far for ordinary motion, so it counts as a teleport and
    // no in-between pose is drawn.
    h.Record(At({9, 0, 0}));
    EXPECT_EQ(h.Blend(At({9, 0, 0}), 0.5f), At({9, 0, 0})) << "a jump is not a slide";
    // After the rebase the blend starts at 20, not at 9, so halfway to 21 is 20.5.
    h.Rebase(At({20, 0, 0}));
    h.Record(At({21, 0, 0}));
    EXPECT_NEAR(h.Blend(At({21, 0, 0}), 0.5f)[3].x, 20.5f, 1e-5f) << "restarted from the move";
}

// Fed from a transform, the history skips records while nothing moves; what
// it draws must be what the pose-by-pose history draws, step for step.
TEST(PoseHistory, ATransformsHistoryDrawsWhatItsPosesWould) {
    TestWorld world;
    Transform* parent = world.Create("parent")->transform();
    Transform* t = world.Create("child", parent)->transform();
    PoseHistory byPose, byTransform;
    enum Step { Rebase, Record, MoveSelf, MoveParent };
    // The sequence mixes repeated records without motion, moves just before a rebase, rebases in a
    // row, and moves made through the parent alone, where the child's local pose stays the same.
    const Step steps[] = {MoveParent, Record,     MoveSelf, Rebase,   Record, Record,
                          Record,     Rebase,     Record,   MoveSelf, Record, Record,
                          Record,     MoveParent, Rebase,   Record,   Record, Rebase,
                          Rebase,     MoveSelf,   Rebase,   Record,   Record, Record};
    float x = 0.3f;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        switch (steps[i]) {
            case Rebase:
                byPose.Rebase(t->localToWorldMatrix());
                byTransform.Rebase(*t);
                break;
            case Record:
                byPose.Record(t->localToWorldMatrix());
                byTransform.Record(*t);
                break;
            case MoveSelf:
                // x grows on every move and serves both as a position and as an angle, so no move
                // brings back an earlier pose.
                t->SetLocalPosition({x += 0.5f, 0, 0});
                break;
            case MoveParent:
                parent->SetLocalRotation(math::Euler(0, x += 10, 0));
                break;
        }
        const Mat4& now = t->localToWorldMatrix();
        // Compared exactly and after every step, so a wrongly skipped record shows up at the step
        // where it matters.
        EXPECT_EQ(byTransform.Blend(now, 0.3f), byPose.Blend(now, 0.3f));
    }
}

TEST(PoseHistory, KeepsScaleAndMirroring) {
    Mat4 a = glm::scale(At({0, 0, 0}), Vec3(1, 2, 3));
    // The negative x scale mirrors the pose. Scale taken from column lengths alone would come back
    // as +3, so the sign has to be kept separately.
    Mat4 b = glm::scale(At({0, 0, 0}), Vec3(-3, 2, 1));
    const Mat4 m = PoseHistory::Interpolate(a, b, 1.0f);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(m[c][r], b[c][r], 1e-5f);
        }
    }
}

// Moves one metre along +X on every physics tick.
class TickMover : public Component {
public:
    void FixedUpdate() override { transform()->Translate({1, 0, 0}, true); }
};

// Moves one metre along +X on every frame.
class FrameMover : public Component {
public:
    void Update() override { transform()->Translate({1, 0, 0}, true); }
};

using Interpolation = rendertest::RenderTestWorld;

TEST_F(Interpolation, TickMotionIsDrawnBetweenTheLastTwoTicks) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* r = MakeBall({0, 0, 0});
    r->gameObject()->AddComponent<TickMover>();
    const float dt = 1.0f / 60.0f;
    for (int frame = 1; frame <= 12; ++frame) {
        Frame(dt);
        const int ticks = static_cast<int>(Time::FixedTickCount());
        // The time left over since the last tick, with ticks 0.02 s apart. After frame 4, 0.0667 s
        // have passed; with 3 ticks, 0.0067 s remain, alpha is 0.33 and the ball is drawn at 2 +
        // 0.33 = 2.33.
        const double left = static_cast<double>(frame) * dt - ticks * 0.02;
        const float alpha = static_cast<float>(left / 0.02);
        const float x = r->transform()->position().x;
        ASSERT_FLOAT_EQ(x, static_cast<float>(ticks));
        const float drawn = r->drawnMatrix()[3].x;
        if (ticks < 2) {
            EXPECT_FLOAT_EQ(drawn, x) << "frame " << frame << ": not enough history";
        } else {
            EXPECT_NEAR(drawn, static_cast<float>(ticks - 1) + alpha, 1e-3f) << "frame " << frame;
        }
    }
}

TEST_F(Interpolation, AHistoryStaysWithItsRendererWhenOthersLeave) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* still = MakeBall({0, 5, 0});
    MeshRenderer* r = MakeBall({0, 0, 0});
    r->gameObject()->AddComponent<TickMover>();
    const float dt = 1.0f / 60.0f;
    for (int frame = 1; frame <= 12; ++frame) {
        if (frame == 6) {
            // The still ball was created first, so a history looked up by list position would now
            // belong to the wrong renderer.
            scene.Destroy(still->gameObject());  // the mover's place in the lists shifts
        }
        Frame(dt);
        const int ticks = static_cast<int>(Time::FixedTickCount());
        const double left = static_cast<double>(frame) * dt - ticks * 0.02;
        const float alpha = static_cast<float>(left / 0.02);
        if (ticks < 2) {
            continue;  // not enough history yet
        }
        EXPECT_NEAR(r->drawnMatrix()[3].x, static_cast<float>(ticks - 1) + alpha, 1e-3f)
            << "frame " << frame;
        // The removed ball stood at height 5, so any share of its pose would lift y off zero.
        EXPECT_EQ(r->drawnMatrix()[3].y, 0.0f) << "frame " << frame;
    }
}

TEST_F(Interpolation, FrameMotionIsDrawnWhereItIs) {
    MakeCamera({0, 0, -10}, {0, 0, 0});
    MeshRenderer* r = MakeBall({0, 0, 0});
    r->gameObject()->AddComponent<FrameMover>();
    for (int frame = 1; frame <= 8; ++frame) {
        Frame();
        // The ball moves in every frame's Update(), so its pose is no longer the one recorded at a
        // tick, and blending would make it lag.
        EXPECT_FLOAT_EQ(r->drawnMatrix()[3].x, r->transform()->position().x) << "frame " << frame;
    }
}

TEST_F(Interpolation, TheCameraIsBlendedLikeEverythingElse) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    cam->gameObject()->AddComponent<TickMover>();
    MakeBall({0, 0, 0});
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    const Mat4 view = render.lastFrame().passes.at(0).view;
    // The view matrix maps world to camera, so the translation of its inverse is the position the
    // camera was drawn from.
    const Vec3 drawnPosition = Vec3(glm::inverse(view)[3]);
    EXPECT_LT(drawnPosition.x, cam->transform()->position().x);
    // The drawn camera trails its transform, but by less than the one metre covered in a tick.
    EXPECT_GT(drawnPosition.x, cam->transform()->position().x - 1.0f);
}

}  // namespace
}  // namespace rv
