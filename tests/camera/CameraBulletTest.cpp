/*
 * Takes a ball camera through throws, one 0.02 s physics tick at a time, and checks its pose, when
 * it hands the view back and how it bends the time scale. Throw() starts it at the main camera's
 * pose, and it chases the ball until firstHit or ballOut is set or the stick is pushed. It then
 * watches for 50 ticks or, for some hits and for the stick, stops at once. The tests set the
 * ball's fields by hand, without launching it, and read the result after the next tick.
 */
#include "camera/CameraBullet.h"

#include "match/RaraveduBall.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/testing/TestWorld.h"
#include "platform/time/Time.h"
#include "platform/ui/Joystick.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A main camera, the ball camera, the joystick and a thrown ball, with a few
// things the ball can hit first.
class CameraBulletTest : public ::testing::Test {
protected:
    CameraBulletTest() {
        GameManager::ResetForTests();
        world.Build([&](Scene& scene) {
            stick = scene.CreateObject("Joystick")->AddComponent<Joystick>();
            GameObject* mainObject = scene.CreateObject("Main Camera");
            mainObject->SetTag("MainCamera");
            mainCamera = mainObject->AddComponent<Camera>();
            GameObject* ballCamObject = scene.CreateObject("Ball Camera");
            ballCam = ballCamObject->AddComponent<Camera>();
            ballCam->depth = 1;
            bulletCam = ballCamObject->AddComponent<CameraBullet>();
            bulletCam->offsetBullet = Vec3(0, 1, -3);
            ball = scene.CreateObject("Ball")->AddComponent<RaraveduBall>();
            enemy = scene.CreateObject("Hip");
            enemy->SetLayer(9);
            explosive = scene.CreateObject("Barrel");
            explosive->SetTag("Explosive");
            chunk = scene.CreateObject("Chunk");
            chunk->SetTag("Break");
            wall = scene.CreateObject("Wall");
        });
        GameManager::ballExplosive = false;
        mainCamera->transform()->SetPositionAndRotation(Vec3(0, 2, -10), math::Euler(10, 0, 0));
        ball->transform()->SetPositionAndRotation(Vec3(0, 1, 5), math::Identity());
        enemy->transform()->SetPosition(Vec3(6, 1, 20));
        world.Step();
    }
    ~CameraBulletTest() override {
        GameManager::ResetForTests();
        // The time scale is global and a test may end in slow motion, so it is put back for the
        // next one.
        Time::SetTimeScale(1);
    }

    void Throw() { bulletCam->StartBulletCam(ball->transform()); }
    // Stands in for a collision: the camera reads both fields on its next tick. A null object with
    // firstHit set means the thing that was hit is already gone.
    void FirstHit(GameObject* what) {
        ball->firstHit = true;
        ball->firstHitObject = what;
    }
    // Dragging by axes * radius from the press point makes the stick read the axes themselves, so
    // 0.3 is a drag of 0.3 radius. It stays held until OnPointerUp.
    void HoldStick(Vec2 axes) {
        stick->OnPointerDown({0, Vec2(0), Vec2(0), true});
        stick->OnPointerMove({0, axes * stick->radius, Vec2(0), true});
    }
    // Goes by the camera's enabled flag, since mode keeps its last value after a stop.
    [[nodiscard]] bool running() const { return ballCam->enabled(); }

    TestWorld world;
    Joystick* stick = nullptr;
    Camera* mainCamera = nullptr;
    Camera* ballCam = nullptr;
    CameraBullet* bulletCam = nullptr;
    RaraveduBall* ball = nullptr;
    GameObject* enemy = nullptr;
    GameObject* explosive = nullptr;
    GameObject* chunk = nullptr;
    GameObject* wall = nullptr;
};

TEST_F(CameraBulletTest, AThrowStartsFromTheMainCameraAndChasesTheBallAtItsOffset) {
    EXPECT_FALSE(running());  // off until a throw, so the main camera draws
    EXPECT_EQ(Camera::Main(), mainCamera);
    EXPECT_EQ(bulletCam->cam.Get(), ballCam);
    EXPECT_EQ(bulletCam->joystick.Get(), stick);

    ball->transform()->SetRotation(math::Euler(0, 90, 0));  // the ball's back is -x
    Throw();
    EXPECT_TRUE(running());
    EXPECT_EQ(bulletCam->bulletScript.Get(), ball);
    EXPECT_EQ(bulletCam->mode, CameraBullet::Mode::bullet);
    ExpectNear(bulletCam->transform()->position(), Vec3(0, 2, -10));
    EXPECT_LT(math::Angle(bulletCam->transform()->rotation(), math::Euler(10, 0, 0)), 0.01f);

    world.StepPhysicsTicks(1);
    const Vec3 destination(-3, 2, 5);  // offset (0, 1, -3) in the ball's axes
    ExpectNear(bulletCam->destino, destination);
    // One tick covers 10 * 0.02 = 0.2 of the gap: from (0, 2, -10) to (-0.6, 2, -7).
    ExpectNear(bulletCam->transform()->position(),
               math::Lerp(Vec3(0, 2, -10), destination, 10 * 0.02f));
    // The direction is measured from the new position, so the camera must move first and turn
    // after. Turning first would leave it about 3 degrees off, and 0.9999 allows less than 1.
    const Vec3 toBall = math::Normalized(Vec3(0, 1, 5) - bulletCam->transform()->position());
    EXPECT_GT(glm::dot(bulletCam->transform()->forward(), toBall), 0.9999f);

    world.StepPhysicsTicks(100);  // still chasing while nothing is hit
    EXPECT_TRUE(running());
    ExpectNear(bulletCam->transform()->position(), destination, 1e-2f);
}

TEST_F(CameraBulletTest, WhatTheBallHitsFirstChoosesWhatToWatch) {
    struct Case {
        const char* what;
        GameObject* hit;
        bool explosiveKind;
        bool stillRunning;
        CameraBullet::Mode mode;
    };
    // Both tagged props end the run with mode still at bullet, so no watching mode is chosen for
    // them. An explosive ball also ends it at once, but with the mode already switched.
    const Case cases[] = {
        {"enemy", enemy, false, true, CameraBullet::Mode::lookHit},
        {"wall", wall, false, true, CameraBullet::Mode::lookball},
        {"nothing left", nullptr, false, true, CameraBullet::Mode::lookball},
        {"explosive prop", explosive, false, false, CameraBullet::Mode::bullet},
        {"breakable chunk", chunk, false, false, CameraBullet::Mode::bullet},
        {"wall, explosive kind", wall, true, false, CameraBullet::Mode::lookball},
        {"enemy, explosive kind", enemy, true, false, CameraBullet::Mode::lookHit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManager::ballExplosive = c.explosiveKind;
        // Cleared before the throw, or the hit of the case before would end this chase on its
        // first tick.
        ball->firstHit = false;
        ball->firstHitObject = nullptr;
        Throw();
        world.StepPhysicsTicks(3);
        EXPECT_TRUE(running());
        EXPECT_EQ(bulletCam->mode, CameraBullet::Mode::bullet);

        FirstHit(c.hit);
        world.StepPhysicsTicks(1);
        EXPECT_EQ(running(), c.stillRunning);
        EXPECT_EQ(bulletCam->mode, c.mode);
        EXPECT_EQ(bulletCam->bulletHitObj.Get(), c.hit);
    }
}

TEST_F(CameraBulletTest, WatchingLooksAtTheHitThenHandsBackAfterTimeStop) {
    Throw();
    world.StepPhysicsTicks(1);
    FirstHit(enemy);
    world.StepPhysicsTicks(1);
    ASSERT_EQ(bulletCam->mode, CameraBullet::Mode::lookHit);
    const Vec3 standing = bulletCam->transform()->position();

    world.StepPhysicsTicks(49);  // 0.98 s of watching
    EXPECT_TRUE(running());
    ExpectNear(bulletCam->transform()->position(), standing, 1e-6f);  // it stands
    const Vec3 toEnemy = math::Normalized(enemy->transform()->position() - standing);
    EXPECT_GT(glm::dot(bulletCam->transform()->forward(), toEnemy), 0.9999f);
    // The tick that switched the mode does not count, so this is the 50th of watching: 50 * 0.02 =
    // 1 s.
    world.StepPhysicsTicks(1);
    EXPECT_FALSE(running());
    EXPECT_EQ(Camera::Main(), mainCamera);
}

TEST_F(CameraBulletTest, ABallOutOfPlayIsWatchedUntilTimeStop) {
    Throw();
    world.StepPhysicsTicks(1);
    // Nothing was hit, yet leaving play ends the chase as well, with the ball as the thing to
    // watch.
    ball->ballOut = true;
    world.StepPhysicsTicks(1);
    EXPECT_EQ(bulletCam->mode, CameraBullet::Mode::lookball);
    // Moved after the switch, so the view must follow the ball's present position.
    ball->transform()->SetPosition(Vec3(0, -5, 30));  // falling away out there
    world.StepPhysicsTicks(10);
    const Vec3 toBall =
        math::Normalized(ball->transform()->position() - bulletCam->transform()->position());
    EXPECT_GT(glm::dot(bulletCam->transform()->forward(), toBall), 0.9999f);
    EXPECT_TRUE(running());
    world.StepPhysicsTicks(40);
    EXPECT_FALSE(running());
}

TEST_F(CameraBulletTest, PushingTheStickPastAFifthTakesTheViewBack) {
    struct Case {
        Vec2 axes;
        bool stops;
    };
    const Case cases[] = {
        {{0.19f, 0}, false}, {{0, -0.19f}, false}, {{0.3f, 0}, true},
        {{-0.3f, 0}, true},  {{0, 0.3f}, true},    {{0, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.axes.x << ", " << c.axes.y);
        Throw();
        HoldStick(c.axes);
        world.StepPhysicsTicks(1);
        EXPECT_EQ(running(), !c.stops);
        EXPECT_FLOAT_EQ(bulletCam->timeTarget, c.stops ? 1.0f : 0.9f);
        stick->OnPointerUp({0, Vec2(0), Vec2(0), true});
    }
}

TEST_F(CameraBulletTest, TheTimeScaleEasesDownWhileItRunsAndBackAfter) {
    Throw();
    world.StepPhysicsTicks(1);
    EXPECT_NEAR(Time::TimeScale(), 0.98f, 1e-5f);  // 1 per second of physics step
    world.StepPhysicsTicks(4);
    EXPECT_NEAR(Time::TimeScale(), 0.9f, 1e-5f);
    world.StepPhysicsTicks(20);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.9f);  // holds at the chase's target

    FirstHit(enemy);
    world.StepPhysicsTicks(1);  // eases toward the chase's 0.9, then switches
    world.StepPhysicsTicks(4);
    // 0.9 - 4 * 0.02 = 0.82, counted from the tick after the switch, when the lower target first
    // applies.
    EXPECT_NEAR(Time::TimeScale(), 0.82f, 1e-5f);
    world.StepPhysicsTicks(1);
    EXPECT_NEAR(Time::TimeScale(), 0.8f, 1e-5f);

    world.StepPhysicsTicks(44);
    EXPECT_TRUE(running());
    world.StepPhysicsTicks(1);  // the fiftieth tick of watching
    ASSERT_FALSE(running());
    EXPECT_FLOAT_EQ(bulletCam->timeTarget, 1.0f);
    // The scale goes on easing after the camera is off, so the component must keep getting its
    // ticks. Each adds 0.02 until the scale is held at 1: from 0.8, eleven ticks would give 1.02.
    const float atStop = Time::TimeScale();
    world.StepPhysicsTicks(1);
    EXPECT_NEAR(Time::TimeScale(), atStop + 0.02f, 1e-5f);
    world.StepPhysicsTicks(10);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);

    // The slow motion is slower game time: 50 ticks at 0.8 take 1.25 s.
    Throw();
    // The first tick eases to 0.98 and switches, and nine more reach 0.8, so 20 ticks are enough.
    // The 20 measured after them end at the 39th tick of watching, before the scale would start
    // back up.
    FirstHit(enemy);
    world.StepPhysicsTicks(20);
    ASSERT_FLOAT_EQ(Time::TimeScale(), 0.8f);
    const double before = Time::UnscaledNow();
    world.StepPhysicsTicks(20);
    // 20 * 0.02 / 0.8 = 0.5 s of real time, give or take one tick.
    EXPECT_NEAR(Time::UnscaledNow() - before, 20 * 0.02 / 0.8, 0.02);
}

TEST_F(CameraBulletTest, APausedTimeScaleIsNeverLifted) {
    Throw();
    world.StepPhysicsTicks(2);
    Time::SetTimeScale(0);
    // Called by hand, since no tick comes while the scale is 0. Easing toward 0.9 from here would
    // give 0.02 and let the paused game creep on.
    bulletCam->FixedUpdate();  // a tick the pausing frame still runs
    EXPECT_EQ(Time::TimeScale(), 0);
    world.Step(30);
    EXPECT_EQ(Time::TimeScale(), 0);
    EXPECT_TRUE(running());
}

TEST_F(CameraBulletTest, WithoutUseTimeTheTimeScaleIsLeftAlone) {
    bulletCam->useTime = false;
    Throw();
    FirstHit(enemy);
    world.StepPhysicsTicks(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(bulletCam->timeTarget, 1.0f);
    EXPECT_EQ(bulletCam->mode, CameraBullet::Mode::lookHit);
}

}  // namespace
}  // namespace rv
