/*
 * Runs a Bezier path component, and a walker that moves an object along it, inside a small real
 * scene. The spline fixture owns the scene, the frame loop and one track object; its tests either
 * use the points a new spline starts with or call MakeS for a two-curve path under a non-trivial
 * transform. The walker fixture extends it with a rider whose position must match what the same
 * spline returns for the walker's progress. Control points are compared in the track's local
 * space, path points in world space.
 */
#include "platform/spline/BezierSpline.h"

#include "platform/core/Log.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/spline/SplineWalker.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

class BezierSplineTest : public ::testing::Test {
protected:
    Scene scene;
    // Members initialise in declaration order: the loop and the track need the scene, and the
    // spline needs the track.
    FrameLoop loop{scene};
    GameObject* track = scene.CreateObject("Track");
    BezierSpline* spline = track->AddComponent<BezierSpline>();

    // Two curves making an S, on an object moved, turned and scaled.
    void MakeS() {
        track->transform()->SetPosition({5, 1, -3});
        track->transform()->SetEulerAngles({0, 40, 0});
        track->transform()->SetLocalScale({2, 2, 2});
        // Seven points make two cubic curves that share point 3, so the join lies at t = 0.5.
        // Handles 2 and 4 lie at (-1, 0, 2) and (1, 0, -2) from it, which makes the join smooth.
        spline->SetPoints(
            {{0, 0, 0}, {1, 0, 2}, {3, 0, 2}, {4, 0, 0}, {5, 0, -2}, {7, 1, -2}, {8, 0, 0}});
    }
};

// Depends on the points a new spline starts with: x runs evenly from 1 to 4, so the cubic reduces
// to 1 + 3t. At t = 0.25 that is 1.75, with y = 2 coming from the track's position.
TEST_F(BezierSplineTest, StraightEvenPointsGiveAnEvenLineInWorldSpace) {
    track->transform()->SetPosition({0, 2, 0});
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        EXPECT_NEAR(glm::distance(spline->GetPoint(t), Vec3(1 + 3 * t, 2, 0)), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(spline->GetVelocity(t), Vec3(3, 0, 0)), 0, 1e-4f);
        EXPECT_NEAR(glm::distance(spline->GetDirection(t), Vec3(1, 0, 0)), 0, 1e-5f);
    }
    EXPECT_NEAR(spline->Length(), 3, 1e-4f);
}

TEST_F(BezierSplineTest, VelocityIsTheDerivativeOfThePointOverTheWholePath) {
    MakeS();
    const float h = 1e-3f;
    for (float t : {0.1f, 0.3f, 0.6f, 0.9f}) {
        // A central difference in world space. The chosen t values keep both samples inside 0 to 1
        // and on one side of the join.
        const Vec3 numeric = (spline->GetPoint(t + h) - spline->GetPoint(t - h)) / (2 * h);
        const Vec3 v = spline->GetVelocity(t);
        EXPECT_LT(glm::distance(numeric, v), 0.01f * glm::length(v)) << t;
    }
    EXPECT_EQ(spline->GetPoint(0), track->transform()->TransformPoint({0, 0, 0}));
    EXPECT_EQ(spline->GetPoint(1), track->transform()->TransformPoint({8, 0, 0}));
}

TEST_F(BezierSplineTest, NearestPointOfAPathPointIsItsOwnT) {
    MakeS();
    // Local x rises along the whole S, so no place is passed twice and each path point has a
    // single t to find. The values include both ends and the join.
    for (float t : {0.0f, 0.07f, 0.33f, 0.5f, 0.71f, 0.98f, 1.0f}) {
        const float found = spline->FindNearestPoint(spline->GetPoint(t), 100);
        EXPECT_NEAR(found, t, 1e-3f);
        EXPECT_LT(glm::distance(spline->GetPoint(found), spline->GetPoint(t)), 1e-3f);
    }
}

TEST_F(BezierSplineTest, NearestPointOffThePathBeatsADenseSearch) {
    MakeS();
    for (const Vec3 p : {Vec3(9, 3, 4), Vec3(-10, 0, 0), Vec3(20, -5, -30), Vec3(12, 1, -1)}) {
        const float t = spline->FindNearestPoint(p, 100);
        const float d = glm::distance(spline->GetPoint(t), p);
        // Distances are compared rather than t, since two far apart t values can be almost equally
        // near to a point off the path.
        float dense = 1e9f;
        for (int i = 0; i <= 20000; ++i) {
            dense = std::min(dense, glm::distance(spline->GetPoint(i / 20000.0f), p));
        }
        EXPECT_LE(d, dense + 1e-4f) << p.x << "," << p.y << "," << p.z;
    }
}

TEST_F(BezierSplineTest, JunctionModesKeepTheHandlesInLine) {
    MakeS();
    spline->SetControlPointMode(3, BezierControlPointMode::Mirrored);
    // With the junction at (4, 0, 0), the opposite handle must land at (5, -1, -3).
    spline->SetControlPoint(2, {3, 1, 3});
    EXPECT_NEAR(glm::distance(spline->GetControlPoint(4) - spline->GetControlPoint(3),
                              spline->GetControlPoint(3) - spline->GetControlPoint(2)),
                0, 1e-5f);
    spline->SetControlPointMode(3, BezierControlPointMode::Aligned);
    // Read after the mode change and before handle 2 moves: Aligned turns the far handle but keeps
    // its length, here the square root of 11.
    const float ownLength = glm::distance(spline->GetControlPoint(3), spline->GetControlPoint(4));
    spline->SetControlPoint(2, {2, 0, 1});
    const Vec3 in = glm::normalize(spline->GetControlPoint(3) - spline->GetControlPoint(2));
    const Vec3 out = spline->GetControlPoint(4) - spline->GetControlPoint(3);
    EXPECT_NEAR(glm::length(out), ownLength, 1e-5f);
    EXPECT_GT(glm::dot(in, glm::normalize(out)), 0.99999f);
    // Moving the junction carries both handles.
    const Vec3 handle = spline->GetControlPoint(4);
    spline->SetControlPoint(3, spline->GetControlPoint(3) + Vec3(0, 2, 0));
    EXPECT_NEAR(glm::distance(spline->GetControlPoint(4), handle + Vec3(0, 2, 0)), 0, 1e-5f);
}

TEST_F(BezierSplineTest, LoopedSplineClosesAndWrapsT) {
    MakeS();
    spline->SetLoop(true);
    EXPECT_EQ(spline->GetControlPoint(0), spline->GetControlPoint(6));
    EXPECT_NEAR(glm::distance(spline->GetPoint(0), spline->GetPoint(1)), 0, 1e-5f);
    // On a loop t wraps instead of stopping at the end, so 1.25 means 0.25.
    EXPECT_NEAR(glm::distance(spline->GetPoint(1.25f), spline->GetPoint(0.25f)), 0, 1e-4f);
}

TEST_F(BezierSplineTest, BadPointListsAreTrimmedOrRefused) {
    int warnings = 0;
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns.
    const int id =
        log::AddListener([&](LogLevel l, std::string_view) { warnings += l == LogLevel::Warn; });
    // A path needs 3n + 1 points: five are cut to four, while two cannot make a curve and leave
    // the earlier list in place. Each call warns once.
    spline->SetPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(spline->ControlPointCount(), 4);
    spline->SetPoints({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(spline->ControlPointCount(), 4);
    EXPECT_EQ(spline->GetControlPoint(3), Vec3(3, 0, 0));
    log::RemoveListener(id);
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(math::IsFinite(spline->GetPoint(std::nanf(""))));
}

// ---- walker -----------------------------------------------------------------------

struct WalkCase {
    SplineWalkerMode mode;
    float seconds;  // with a 2 s duration
    float progress;
    bool forward;
};

class SplineWalkerTest : public BezierSplineTest {
protected:
    GameObject* rider = scene.CreateObject("Rider");
    SplineWalker* walker = rider->AddComponent<SplineWalker>();
    void SetUp() override {
        walker->spline = spline;
        walker->duration = 2;
    }
};

class SplineWalkerModeTest : public SplineWalkerTest,
                             public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SplineWalkerModeTest, ModeDecidesWhatHappensAtTheEnds) {
    const WalkCase& c = GetParam();
    walker->mode = c.mode;
    // The small slack absorbs rounding in the summed steps, which could otherwise add one Advance
    // too many.
    for (float t = 0; t < c.seconds - 1e-4f; t += 0.1f) {
        walker->Advance(0.1f);
    }
    EXPECT_NEAR(walker->progress(), c.progress, 1e-3f);
    EXPECT_EQ(walker->goingForward(), c.forward);
    EXPECT_NEAR(glm::distance(rider->transform()->position(), spline->GetPoint(c.progress)), 0,
                1e-3f);
}

// With a 2 s duration, 2.5 s is 1.25 lengths: Loop wraps to 0.25, PingPong turns back to 0.75. At
// 4.5 s PingPong has gone there and back and is at 0.25, forward again.
INSTANTIATE_TEST_SUITE_P(Modes, SplineWalkerModeTest,
                         ::testing::Values(WalkCase{SplineWalkerMode::Once, 1.0f, 0.5f, true},
                                           WalkCase{SplineWalkerMode::Once, 3.0f, 1.0f, true},
                                           WalkCase{SplineWalkerMode::Loop, 2.5f, 0.25f, true},
                                           WalkCase{SplineWalkerMode::PingPong, 2.5f, 0.75f, false},
                                           WalkCase{SplineWalkerMode::PingPong, 4.5f, 0.25f,
                                                    true}));

TEST_F(SplineWalkerTest, FacesAlongThePathAndRunsOnScaledTime) {
    MakeS();
    walker->lookForward = true;
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 10; ++i) {
        loop.RunFrame(0.1f);  // 1 s of real time, 0.5 s of game time
    }
    // The time scale is global, so it is put back before anything else runs.
    Time::SetTimeScale(1);
    EXPECT_NEAR(walker->progress(), 0.25f, 1e-3f);
    const Vec3 facing = rider->transform()->forward();
    EXPECT_GT(glm::dot(facing, spline->GetDirection(0.25f)), 0.9999f);

    walker->autoAdvance = false;
    walker->SetNormalizedPosition(0.8f);
    // With autoAdvance still on, this frame would add 0.1 / 2 = 0.05 to the progress.
    loop.RunFrame(0.1f);
    EXPECT_FLOAT_EQ(walker->progress(), 0.8f);
    EXPECT_NEAR(glm::distance(rider->transform()->position(), spline->GetPoint(0.8f)), 0, 1e-4f);
}

}  // namespace
}  // namespace rv
