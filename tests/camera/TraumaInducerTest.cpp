/*
 * Checks when a TraumaInducer shakes and whom it reaches. A StressReceiver that exists before the
 * inducer becomes its special target and takes the whole stress at any distance, with no particles
 * played; without one, the inducer plays its particles and gives stress by distance. So the order
 * of MakeReceiver and MakeInducer picks the branch under test, and the world time stepped
 * afterwards carries the run past the delay.
 */
#include "camera/TraumaInducer.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/shake/StressReceiver.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

class TraumaInducerTest : public ::testing::Test {
protected:
    // An inducer at the origin with particles of its own and on a child.
    void MakeInducer(bool shakeOnStart = true) {
        world.Build([&](Scene& scene) {
            GameObject* o = scene.CreateObject("Explosion");
            inducer = o->AddComponent<TraumaInducer>();
            inducer->shakeOnStart = shakeOnStart;
            ownParticles = o->AddComponent<ParticleSystem>();
            childParticles =
                scene.CreateObject("Sparks", o->transform())->AddComponent<ParticleSystem>();
            // Off, so that a system found playing later was started by the inducer.
            ownParticles->playOnAwake = childParticles->playOnAwake = false;
        });
    }
    StressReceiver* MakeReceiver(Vec3 at) {
        GameObject* o = world.Create("Camera");
        o->transform()->SetPosition(at);
        auto* r = o->AddComponent<StressReceiver>();
        r->traumaDecay = 0;  // read the stress as it was given
        return r;
    }

    TestWorld world;
    TraumaInducer* inducer = nullptr;
    ParticleSystem* ownParticles = nullptr;
    ParticleSystem* childParticles = nullptr;
};

TEST_F(TraumaInducerTest, AReceiverPresentAtCreationTakesFullStressAfterTheDelay) {
    StressReceiver* camera = MakeReceiver(Vec3(0, 0, 1000));  // far outside the range
    MakeInducer();
    EXPECT_EQ(inducer->specialTarget.Get(), camera);
    // 0.9 s here and 1.1 s in all bracket the delay: nothing before, the full stress after.
    world.StepSeconds(0.9f);
    EXPECT_EQ(camera->trauma(), 0);
    world.StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(camera->trauma(), 1);
    EXPECT_FALSE(ownParticles->isPlaying());
    EXPECT_FALSE(childParticles->isPlaying());

    // A direct call acts at once, and a negative stress takes away: 1 - 0.25 = 0.75.
    inducer->Shake(-0.25f);
    EXPECT_FLOAT_EQ(camera->trauma(), 0.75f);
}

TEST_F(TraumaInducerTest, WithoutOneItPlaysItsParticlesAndShakesReceiversByDistance) {
    MakeInducer();
    ASSERT_FALSE(inducer->specialTarget);
    struct Case {
        float distance;
        float stress;
    };
    // (1 - c^2) x 0.6 with c = distance / 45, clamped.
    const Case cases[] = {{0, 0.6f}, {22.5f, 0.45f}, {36, 0.216f}, {45, 0}, {90, 0}};
    std::vector<StressReceiver*> receivers;
    // receivers[i] belongs to cases[i]. At 36, c is 0.8 and (1 - 0.64) x 0.6 = 0.216; at 90, c is
    // clamped to 1, so the stress is 0 and not negative.
    for (const Case& c : cases) {
        receivers.push_back(MakeReceiver(Vec3(0, c.distance, 0)));
    }
    world.StepSeconds(1.1f);
    for (size_t i = 0; i < receivers.size(); ++i) {
        SCOPED_TRACE(cases[i].distance);
        EXPECT_NEAR(receivers[i]->trauma(), cases[i].stress, 1e-5f);
        EXPECT_NEAR(inducer->StressAt(cases[i].distance), cases[i].stress, 1e-5f);
    }
    EXPECT_TRUE(ownParticles->isPlaying());
    EXPECT_TRUE(childParticles->isPlaying());

    world.StepSeconds(2);  // once in its life
    // Nothing decays here, so a second shake would show as more than 0.6.
    EXPECT_NEAR(receivers[0]->trauma(), 0.6f, 1e-5f);
}

TEST_F(TraumaInducerTest, ShakeOnStartOffShakesNothing) {
    MakeInducer(false);
    StressReceiver* near = MakeReceiver(Vec3(0));
    world.StepSeconds(2);
    EXPECT_EQ(near->trauma(), 0);
    EXPECT_FALSE(ownParticles->isPlaying());
}

TEST_F(TraumaInducerTest, ANonPositiveRangeShakesNothing) {
    MakeInducer();
    // Set before the delay ends, so the shake meets it. At distance 0, distance / Range would be 0
    // / 0; the receiver must still read 0, while the particles play as usual.
    inducer->Range = 0;
    StressReceiver* near = MakeReceiver(Vec3(0));
    world.StepSeconds(1.1f);
    EXPECT_EQ(near->trauma(), 0);
    EXPECT_TRUE(ownParticles->isPlaying());
}

}  // namespace
}  // namespace rv
