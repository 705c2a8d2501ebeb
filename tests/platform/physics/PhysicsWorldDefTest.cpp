// A world built from a PhysicsWorldDef runs with that def's tuning, and a
// def with unusable values falls back to the defaults.
#include "platform/physics/PhysicsWorldDef.h"

#include "PhysicsFixture.h"

#include <cmath>
#include <limits>
#include <memory>

namespace rv::physics_test {
namespace {

class PhysicsWorldDefTest : public ::testing::Test {
protected:
    ~PhysicsWorldDefTest() override { physics.reset(); }

    // One world at a time: the old one goes before the new one is made.
    void Make(const PhysicsWorldDef& def) {
        physics.reset();
        physics = std::make_unique<PhysicsWorld>(def);
        physics->Install(world.loop());
    }

    GameObject* Floor(float bounciness) {
        GameObject* go = world.Create("Floor");
        go->transform()->SetPosition({0, -0.5f, 0});
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({40, 1, 40});
        box->SetBounciness(bounciness);
        return go;
    }

    Rigidbody* Ball(const Vec3& pos, float bounciness) {
        GameObject* go = world.Create("Ball");
        go->transform()->SetPosition(pos);
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->SetRadius(0.2f);
        sphere->SetBounciness(bounciness);
        return go->AddComponent<Rigidbody>();
    }

    TestWorld world;
    std::unique_ptr<PhysicsWorld> physics;
};

TEST_F(PhysicsWorldDefTest, BounceThresholdDecidesWhetherAContactBounces) {
    struct Case {
        float threshold;
        bool bounces;
    };
    // The ball meets the floor at 4 m/s.
    for (const Case c : {Case{2.0f, true}, Case{6.0f, false}}) {
        SCOPED_TRACE(c.threshold);
        PhysicsWorldDef def;
        def.bounceThreshold = c.threshold;
        def.gravity = Vec3(0);
        Make(def);
        Floor(1);
        Rigidbody* ball = Ball({0, 1, 0}, 1);
        ball->SetVelocity({0, -4, 0});
        world.StepPhysicsTicks(25);
        EXPECT_EQ(ball->velocity().y > 1, c.bounces) << ball->velocity().y;
        world.scene().Destroy(ball->gameObject());
        world.scene().Destroy(world.scene().Find("Floor"));
        world.Step();
    }
}

TEST_F(PhysicsWorldDefTest, SleepThresholdsDecideWhetherARestingBodySleeps) {
    struct Case {
        float threshold;
        bool sleeps;
    };
    for (const Case c : {Case{0.1f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.threshold);
        PhysicsWorldDef def;
        def.sleepLinear = def.sleepAngular = c.threshold;
        Make(def);
        Floor(0);
        Rigidbody* ball = Ball({0, 0.2f, 0}, 0);
        world.StepPhysicsTicks(200);  // four seconds at rest
        EXPECT_EQ(ball->IsSleeping(), c.sleeps);
        world.scene().Destroy(ball->gameObject());
        world.scene().Destroy(world.scene().Find("Floor"));
        world.Step();
    }
}

TEST_F(PhysicsWorldDefTest, UnusableValuesFallBackToTheDefaults) {
    PhysicsWorldDef def;
    def.gravity = Vec3(0, std::numeric_limits<float>::quiet_NaN(), 0);
    def.bounceThreshold = -1;
    def.sleepLinear = std::numeric_limits<float>::infinity();
    def.solverIterations = 0;
    Make(def);
    EXPECT_EQ(physics->gravity(), PhysicsWorldDef{}.gravity);
    // Still a working world: a dropped ball falls and lands.
    Floor(0);
    Rigidbody* ball = Ball({0, 2, 0}, 0);
    world.StepPhysicsTicks(100);
    EXPECT_NEAR(ball->transform()->position().y, 0.2f, 0.05f);
}

}  // namespace
}  // namespace rv::physics_test
