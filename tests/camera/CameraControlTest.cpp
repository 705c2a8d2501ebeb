/*
 * Runs a camera rig through its modes and checks the pose it gives the camera. Build() makes the
 * stick, the target and the rig, lets the test's setup change fields, then steps one frame. After
 * that a test picks cameraModo, places things or holds the stick, and lets 0.02 s physics ticks
 * move the camera. Each tick goes on from where the last one ended, so loops over cases set their
 * start again. Most expected values are a rate times the time, at 50 ticks to a second. The screen
 * size is shared state and is put back to portrait after each test.
 */
#include "camera/CameraControl.h"

#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/spline/BezierSpline.h"
#include "platform/spline/SplineWalker.h"
#include "platform/testing/TestWorld.h"
#include "platform/ui/Joystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace rv {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Yaw in degrees (the engine's: from +Z toward +X) of `position` seen from `center`.
float OrbitYaw(const Vec3& position, const Vec3& center) {
    const Vec3 d = position - center;
    // The result lies in -180..180: a camera at (0, 0, -19) around the origin gives 180. A turn
    // can cross that seam, so the tests compare yaws with DeltaAngle.
    return std::atan2(d.x, d.z) * math::kRad2Deg;
}

// A rig on a camera, a target and an on-screen joystick, built the way a
// scene loads so the rig's creation sees the fields set in `setup`.
class CameraRigTest : public ::testing::Test {
protected:
    CameraRigTest() { Screen::Set(540, 960); }
    ~CameraRigTest() override { Screen::Set(540, 960); }

    void Build(const std::function<void(Scene&)>& setup = {}) {
        world.Build([&](Scene& scene) {
            stick = scene.CreateObject("Joystick")->AddComponent<Joystick>();
            target = scene.CreateObject("Target")->transform();
            GameObject* camObject = scene.CreateObject("Main Camera");
            camObject->SetTag("MainCamera");
            cam = camObject->AddComponent<Camera>();
            rig = camObject->AddComponent<CameraControl>();
            rig->target = target;
            // Set before setup runs, so that a test can still turn the limits on.
            rig->useLimits = false;
            if (setup) {
                setup(scene);
            }
        });
        world.Step();  // Start
    }

    // Holds the stick at `axes` (each in -1..1).
    void HoldStick(Vec2 axes) {
        stick->OnPointerDown({0, Vec2(0), Vec2(0), true});
        stick->OnPointerMove({0, axes * stick->radius, Vec2(0), true});
    }

    [[nodiscard]] Transform* camera() const { return rig->transform(); }

    TestWorld world;
    Joystick* stick = nullptr;
    Transform* target = nullptr;
    Camera* cam = nullptr;
    CameraControl* rig = nullptr;
};

TEST_F(CameraRigTest, CreationSetsTheFirstPersonAnglesAndFindsItsPartners) {
    BezierSpline* spline = nullptr;
    SplineWalker* walker = nullptr;
    Build([&](Scene& scene) {
        // Values unlike the defaults, to show that creation overwrites them with (8.2, 0, 0).
        rig->fpsAngle = Vec3(50, 20, 5);
        spline = scene.CreateObject("Spline")->AddComponent<BezierSpline>();
        walker = scene.CreateObject("Walker")->AddComponent<SplineWalker>();
    });
    ExpectNear(rig->fpsAngle, Vec3(8.2f, 0, 0), 1e-6f);
    EXPECT_EQ(rig->joystick.Get(), stick);
    EXPECT_EQ(rig->trackSpline.Get(), spline);
    EXPECT_EQ(rig->trackGuide.Get(), walker);
    EXPECT_EQ(rig->focusTarget.Get(), target);
    EXPECT_EQ(rig->cam.Get(), cam);
}

TEST_F(CameraRigTest, FpsWalkEasesThePitchIntoItsBandAndLeavesItThere) {
    struct Case {
        float startPitch;
        int ticks;
        float pitchAfter;
    };
    // The pitch moves 0.2 degrees a tick toward the band from 8 to 10. From 30, 50 ticks give 30 -
    // 10 = 20; from 2, the same second would give 12 but the pitch stops at 8; from -20, 100 ticks
    // give 0, still short of the band.
    const Case cases[] = {
        {30, 50, 20},                      // 10 degrees per second
        {30, 100, 10},     {30, 200, 10},  // stays in the band once there
        {9, 100, 9},                       // inside the band: untouched
        {8.2f, 100, 8.2f}, {2, 50, 8},    {-20, 100, 0},
    };
    Build();
    rig->cameraModo = CameraModo::fpsWalk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startPitch);
        // Yaw and roll start off zero, because this mode must clear them, not just leave them
        // alone.
        rig->fpsAngle = Vec3(c.startPitch, 45, 12);
        world.StepPhysicsTicks(c.ticks);
        // One tick of slack where the ease reaches the band edge.
        EXPECT_NEAR(rig->fpsAngle.x, c.pitchAfter, 0.21f);
        if (c.startPitch >= 8 && c.startPitch <= 10) {
            EXPECT_EQ(rig->fpsAngle.x, c.startPitch);
        }
        EXPECT_EQ(rig->fpsAngle.y, 0);
        EXPECT_EQ(rig->fpsAngle.z, 0);
        EXPECT_LT(math::Angle(camera()->localRotation(), math::Euler(rig->fpsAngle)), 0.01f);
    }
}

TEST_F(CameraRigTest, FpsTurnsFreelyAndFpsAimClampsThePitchOnly) {
    struct Case {
        CameraModo mode;
        Vec2 stickAxes;
        Vec3 anglesAfterOneSecond;
    };
    // Full stick turns the pitch by 60 degrees a second and the yaw by 150. When aiming, 8.2 + 60
    // = 68.2 is cut to 40 and 8.2 - 60 = -51.8 to -40, while half stick gives 38.2, which is
    // inside the bounds and shows the plain rate.
    const Case cases[] = {
        {CameraModo::fps, {0, 1}, {8.2f + 60, 0, 0}},        // no clamp
        {CameraModo::fps, {1, 0}, {8.2f, 150, 0}},           // yaw at full stick
        {CameraModo::fps, {0, -1}, {8.2f - 60, 0, 0}},       // up past the aim bound
        {CameraModo::fpsAim, {0, 1}, {40, 0, 0}},            // clamped at the top
        {CameraModo::fpsAim, {0, -1}, {-40, 0, 0}},          // and at the bottom
        {CameraModo::fpsAim, {1, 0}, {8.2f, 0, 0}},          // no yaw while aiming
        {CameraModo::fpsAim, {0, 0.5f}, {8.2f + 30, 0, 0}},  // half stick, half speed
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        rig->cameraModo = c.mode;
        rig->fpsAngle = Vec3(8.2f, 0, 0);
        HoldStick(c.stickAxes);
        world.StepPhysicsTicks(50);
        ExpectNear(rig->fpsAngle, c.anglesAfterOneSecond, 0.01f);
        const Quat expected = math::Euler(c.anglesAfterOneSecond);
        EXPECT_LT(math::Angle(camera()->rotation(), expected), 0.05f);
        stick->OnPointerUp({0, Vec2(0), Vec2(0), true});
    }
}

TEST_F(CameraRigTest, OnlyBackAndBackTrackShortenTheOffsetOnALandscapeScreen) {
    // Straight spline along +x from 0 to 15 (t = x / 15); the walker faces
    // along it, so its forward is +x and the offset's -z becomes -x.
    const Vec3 offset(0, 5, -10);
    const Vec3 targetAt(6, 2, 0);
    const Vec3 offsetInWalkerAxes(-10, 5, 0);
    struct Case {
        CameraModo mode;
        bool landscape;
        bool snapsToIt;
        Vec3 destination;
    };
    // Landscape cuts the whole offset to 0.8, height included: back goes to (6, 2, 0) + (0, 4, -8)
    // = (6, 6, -8), and backTrack to (6, 2, 0) + (-8, 4, 0) = (-2, 6, 0). In portrait, back goes
    // to (6, 7, -10).
    const Case cases[] = {
        {CameraModo::back, true, true, targetAt + offset * 0.8f},
        {CameraModo::back, false, true, targetAt + offset},
        {CameraModo::backTrack, true, false, targetAt + offsetInWalkerAxes * 0.8f},
        {CameraModo::backTrack, false, false, targetAt + offsetInWalkerAxes},
        {CameraModo::direction, true, true, targetAt + offset},
        {CameraModo::backGuide, true, true, targetAt + offset},
        {CameraModo::bullet, true, false, targetAt + offset},
    };
    SplineWalker* walker = nullptr;
    Build([&](Scene& scene) {
        auto* spline = scene.CreateObject("Spline")->AddComponent<BezierSpline>();
        spline->SetPoints({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}});
        walker = scene.CreateObject("Walker")->AddComponent<SplineWalker>();
        walker->spline = spline;
        walker->lookForward = true;
        // Off, so the walker's progress comes from the rig placing it near the target and not from
        // time passing.
        walker->autoAdvance = false;
        // All three are the target, so the destinations of the different modes can be written from
        // one point.
        rig->guide = rig->guideSum = rig->bullet = target;
    });
    target->SetPosition(targetAt);
    rig->offsetNormal = rig->offsetBullet = offset;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.mode) << " landscape " << c.landscape);
        Screen::Set(c.landscape ? 960 : 540, c.landscape ? 540 : 960);
        camera()->SetPosition(Vec3(0, 50, 0));
        rig->cameraModo = c.mode;
        // Set again for each case, since a mode that snaps clears it.
        rig->fixPosition = true;
        world.StepPhysicsTicks(1);
        ExpectNear(rig->destino, c.destination);
        // Holds the full offset even in landscape, so the cut to 0.8 shows in destino alone.
        // Bullet mode does not write it, and the 0 set at the end of the case before remains.
        ExpectNear(rig->offsetAtual, c.mode == CameraModo::bullet ? Vec3(0) : offset);
        // Only back, direction and backGuide consume the one-shot snap.
        EXPECT_EQ(rig->fixPosition, !c.snapsToIt);
        if (c.snapsToIt) {
            ExpectNear(camera()->position(), c.destination);
        } else {
            // One tick of interpolation, not a jump.
            const float rate = c.mode == CameraModo::bullet ? rig->smoothBullet : rig->smoothVelo;
            ExpectNear(camera()->position(),
                       math::Lerp(Vec3(0, 50, 0), c.destination, rate * 0.02f));
        }
        rig->offsetAtual = Vec3(0);
    }
    // The target's x of 6 on a spline 15 long: 6 / 15 = 0.4.
    EXPECT_NEAR(walker->progress(), 0.4f, 1e-3f);  // the spline point nearest the target
}

TEST_F(CameraRigTest, OffsetModesCloseAConstantShareOfTheGapWithoutOvershooting) {
    Build();
    rig->cameraModo = CameraModo::back;
    rig->offsetNormal = Vec3(0, 0, -10);
    camera()->SetPosition(Vec3(0, 0, -30));  // 20 from the destination
    world.StepPhysicsTicks(50);              // smoothVelo 1: (1 - 0.02)^50 of the gap remains
    // 0.98^50 is about 0.364, so 7.28 of the 20 units remain and z is about -17.28.
    EXPECT_NEAR(camera()->position().z, -10 - 20 * std::pow(0.98f, 50.0f), 1e-3f);

    rig->smoothVelo = 500;  // a fraction of 10 per tick is cut to 1: lands exactly
    world.StepPhysicsTicks(1);
    ExpectNear(camera()->position(), Vec3(0, 0, -10), 1e-5f);
}

TEST_F(CameraRigTest, RotateBacksAwayUntilFarEnoughThenOnlyOrbits) {
    Build();
    rig->cameraModo = CameraModo::rotate;
    camera()->SetPosition(Vec3(0, 0, -19));  // facing the target at the origin
    // Facing the target first lines the camera's own axes up with the world's, so backing away
    // starts out along -z.
    camera()->LookAt(Vec3(0));

    // 1.02 units per second along its own (0, -0.2, -1): away and a little down.
    world.StepPhysicsTicks(10);
    const Vec3 p = camera()->position();
    // Ten ticks are 0.2 s: 0.2 back from 19 gives 19.2, and 0.2 * 0.2 gives 0.04 down. The orbit
    // changes the direction but not this distance.
    EXPECT_NEAR(std::hypot(p.x, p.z), 19.2f, 1e-3f);
    EXPECT_NEAR(p.y, -0.04f, 1e-4f);
    EXPECT_NEAR(math::DeltaAngle(180, OrbitYaw(p, Vec3(0))), 30 * 0.2f, 0.01f);

    // Past rotateDistance it stops backing and only turns about the target.
    world.StepPhysicsTicks(60);
    const float distance = math::Length(camera()->position());
    // The step that crosses rotateDistance is taken whole, so the camera may end past it, by less
    // than one tick's way.
    EXPECT_GE(distance, rig->rotateDistance);
    EXPECT_LT(distance, rig->rotateDistance + 1.02f * 0.02f);
    const float yaw = OrbitYaw(camera()->position(), Vec3(0));
    world.StepPhysicsTicks(50);
    EXPECT_NEAR(math::Length(camera()->position()), distance, 1e-3f);
    EXPECT_NEAR(math::DeltaAngle(yaw, OrbitYaw(camera()->position(), Vec3(0))), 30, 0.05f);
    // Its orientation turned with the orbit: still facing the target.
    const Vec3 toTarget = math::Normalized(-camera()->position());
    EXPECT_GT(glm::dot(camera()->forward(), toTarget), 0.999f);
}

TEST_F(CameraRigTest, LimitsStayWhereTheyWereAndClampThePosition) {
    Transform* lo = nullptr;
    Transform* hi = nullptr;
    Build([&](Scene& scene) {
        // Authored under the camera, as scenes do.
        lo = scene.CreateObject("LimitMin", rig->transform())->transform();
        hi = scene.CreateObject("LimitMax", rig->transform())->transform();
        lo->SetPosition(Vec3(-5, 1, -5));
        hi->SetPosition(Vec3(5, 10, 5));
        rig->LimitMin = lo;
        rig->LimitMax = hi;
        rig->useLimits = true;
    });
    // Creation detaches both markers and keeps their world positions. As children they would
    // travel with the camera, and the box with them.
    EXPECT_EQ(lo->parent(), nullptr);
    EXPECT_EQ(hi->parent(), nullptr);
    ExpectNear(lo->position(), Vec3(-5, 1, -5));

    rig->cameraModo = CameraModo::back;
    rig->fixPosition = true;
    target->SetPosition(Vec3(40, -3, 2));
    world.StepPhysicsTicks(1);
    // The snap aims at (40, -3, 2) and the clamp works axis by axis: 40 becomes 5, -3 becomes 1,
    // and 2 is inside the box and stays.
    ExpectNear(camera()->position(), Vec3(5, 1, 2));
    ExpectNear(lo->position(), Vec3(-5, 1, -5));  // did not move with the camera
    ExpectNear(hi->position(), Vec3(5, 10, 5));

    rig->useLimits = false;
    // The tick above used up the snap; without a new one the camera would only ease toward the
    // target.
    rig->fixPosition = true;
    world.StepPhysicsTicks(1);
    ExpectNear(camera()->position(), Vec3(40, -3, 2));
}

TEST_F(CameraRigTest, StopAndTrackSkipTheLookAtAndTheLimits) {
    GameObject* walkerPoint = nullptr;
    GameObject* focusPoint = nullptr;
    Build([&](Scene& scene) {
        walkerPoint = scene.CreateObject("TrackWalker");
        focusPoint = scene.CreateObject("FocusWalker");
        rig->trackWalker = walkerPoint;
        rig->focusWalker = focusPoint;
        auto* lo = scene.CreateObject("LimitMin")->transform();
        auto* hi = scene.CreateObject("LimitMax")->transform();
        lo->SetPosition(Vec3(-1));
        hi->SetPosition(Vec3(1));
        rig->LimitMin = lo;
        rig->LimitMax = hi;
        rig->useLimits = true;
        // The look-at and the limits are both on, so a mode that skips them does so by itself.
        rig->olharPara = true;
        rig->smoothFocus = 50;  // a full turn per tick
    });
    target->SetPosition(Vec3(0, 0, 30));
    walkerPoint->transform()->SetPosition(Vec3(20, 0, 0));
    focusPoint->transform()->SetPosition(Vec3(20, 0, -10));  // behind the walker

    // Outside the box and facing +x, away from the target, so both a clamp and a turn would show.
    const Vec3 start(10, 10, 10);
    const Quat startRotation = math::Euler(0, 90, 0);
    struct Case {
        CameraModo mode;
        Vec3 position;
        Vec3 forward;
    };
    // Track takes the walker's place, though x = 20 is outside the box, and faces the focus point
    // 10 units behind it. JustLook is pulled from (10, 10, 10) to the corner (1, 1, 1) and looks
    // at the target from there.
    const Case cases[] = {
        {CameraModo::stop, start, startRotation * math::kForward},
        {CameraModo::track, Vec3(20, 0, 0), Vec3(0, 0, -1)},
        // Any other mode turns to the target and is clamped into the box.
        {CameraModo::justLook, Vec3(1), math::Normalized(Vec3(0, 0, 30) - Vec3(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        camera()->SetPositionAndRotation(start, startRotation);
        rig->cameraModo = c.mode;
        // Three ticks, so that the turn is made again from the position the clamp gave.
        world.StepPhysicsTicks(3);
        ExpectNear(camera()->position(), c.position);
        ExpectNear(camera()->forward(), c.forward);
    }
}

TEST_F(CameraRigTest, JustLookWidensTheViewToNinetyDegrees) {
    Build();
    rig->cameraModo = CameraModo::justLook;
    cam->fieldOfView = 60;
    world.StepPhysicsTicks(50);
    EXPECT_NEAR(cam->fieldOfView, 70, 1e-3f);
    // 10 degrees a second for 4 more seconds would reach 110; the view stops at 90.
    world.StepPhysicsTicks(200);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 90);
}

TEST_F(CameraRigTest, MenuAndFinishedCamerasOrbitFromAboveAndBehindTheTarget) {
    Build();
    rig->offsetFocus = Vec3(1, 2, 3);
    target->SetPosition(Vec3(3, 0, 4));
    rig->SetMainMenuCamera();
    EXPECT_EQ(rig->cameraModo, CameraModo::rotate);
    ExpectNear(rig->offsetFocus, Vec3(0));
    // Placed by the call itself, before any tick: the target plus (0, 5, -19).
    ExpectNear(camera()->position(), Vec3(3, 5, -15));

    Transform* winner = world.Create("Winner")->transform();
    winner->SetPosition(Vec3(-2, 1, 0));
    // Put in another mode first, so that rotate afterwards is the call's doing.
    rig->cameraModo = CameraModo::stop;
    rig->SetFinishedCamera(winner);
    EXPECT_EQ(rig->target.Get(), winner);
    EXPECT_EQ(rig->cameraModo, CameraModo::rotate);
    // The winner plus (0, 5, -25), which is 6 units farther back than the menu camera.
    ExpectNear(camera()->position(), Vec3(-2, 6, -25));
}

}  // namespace
}  // namespace rv
