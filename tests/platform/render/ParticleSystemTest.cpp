/*
 * Drives particle systems through the fixture's scene and frame loop, or directly through Emit and
 * Simulate, and checks particle counts, playing state and the values each particle carries. Tests
 * that pass false to MakeSystem stop the system first, so their particles come from their own Emit
 * calls. The others let frames release the burst, with timings worked out from a 0.5 s life and a
 * 0.25 s cycle.
 */
#include "RenderTestWorld.h"

#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"

namespace rv {
namespace {

class ParticleSystemTest : public rendertest::RenderTestWorld {
protected:
    // Adding the component to the active object starts it, before playOnAwake is assigned here, so
    // a system meant to be idle has to be stopped by hand.
    ParticleSystem* MakeSystem(bool playOnAwake = true) {
        GameObject* o = scene.CreateObject("Sparks");
        o->transform()->SetPosition({0, 2, 0});
        auto* p = o->AddComponent<ParticleSystem>();
        p->burstCount = 10;
        // Equal limits take the chance out of lifetimes, which is what lets the tests expect exact
        // counts at given times.
        p->lifetimeMin = p->lifetimeMax = 0.5f;
        p->duration = 0.25f;
        p->playOnAwake = playOnAwake;
        if (!playOnAwake) {
            p->Stop();  // it started when added
        }
        return p;
    }
    // Runs whole frames of 1/60 s. Adding 0.5 before the cast rounds to nearest, so a float
    // product just under a whole number does not lose a frame: 0.4 s gives 24 frames.
    void Seconds(float s) {
        const int frames = static_cast<int>(s * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Frame();
        }
    }
};

TEST_F(ParticleSystemTest, ABurstLivesItsLifetimeThenTheSystemStops) {
    ParticleSystem* p = MakeSystem();
    EXPECT_TRUE(p->isPlaying()) << "playing as soon as it is switched on";
    EXPECT_EQ(p->particleCount(), 0) << "the burst waits for the first step";
    Frame();
    EXPECT_EQ(p->particleCount(), 10) << "with the settings made after adding it";
    // With the frame above this makes 25 frames, about 0.42 s, still inside the 0.5 s life.
    Seconds(0.4f);
    EXPECT_EQ(p->particleCount(), 10);
    EXPECT_TRUE(p->isPlaying());
    // Nine more frames make 34, about 0.57 s, so the burst has expired.
    Seconds(0.15f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying()) << "cycle over and every particle gone";
}

TEST_F(ParticleSystemTest, RateAndLoopingKeepEmittingUntilStopped) {
    ParticleSystem* p = MakeSystem();
    p->loop = true;
    p->rate = 40;
    // Far above the 40 or so expected alive, so the cap plays no part in the count.
    p->maxParticles = 1000;
    Seconds(2.0f);
    EXPECT_TRUE(p->isPlaying());
    // Steady state: a burst per 0.25 s cycle plus 40/s, each living 0.5 s.
    EXPECT_NEAR(p->particleCount(), 2 * 10 + 20, 6);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    const int left = p->particleCount();
    EXPECT_GT(left, 0) << "particles live out their lives";
    Seconds(0.6f);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, GravityDragAndLifeCurvesShapeEachParticle) {
    ParticleSystem* p = MakeSystem(false);
    // With no launch speed, the velocity checked below comes from gravity alone.
    p->speedMin = p->speedMax = 0;
    p->gravity = 1;
    p->lifetimeMin = p->lifetimeMax = 2;
    p->startColor = {1, 0, 0, 1};
    p->endColor = {0, 0, 1, 0};
    p->sizeMin = p->sizeMax = 0.4f;
    p->endSizeFactor = 0.5f;
    p->Emit(1);
    // One second is half of the 2 s life, so colour and size should be halfway: red 1 to 0 gives
    // 0.5, and size 0.4 to 0.2 gives 0.3.
    p->Simulate(1.0f);
    const Particle& q = p->particles().at(0);
    // Semi-implicit steps overshoot the exact 4.9 m a little; 1 s in one step is the worst case.
    EXPECT_NEAR(q.velocity.y, -9.81f, 1e-3f);
    EXPECT_LT(q.position.y, 2.0f - 4.9f + 0.01f);
    const Color c = p->ColorOf(q);
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
    EXPECT_NEAR(p->SizeOf(q), 0.3f, 1e-5f);
}

TEST_F(ParticleSystemTest, ConeShapeAimsAlongTheObjectsUpAxis) {
    ParticleSystem* p = MakeSystem(false);
    p->shape = ParticleShape::Cone;
    p->coneAngle = 20;
    p->gameObject()->transform()->SetEulerAngles({90, 0, 0});  // up now points along +Z
    p->Emit(50);
    for (const Particle& q : p->particles()) {
        const Vec3 dir = glm::normalize(q.velocity);
        // The z of a unit vector is the cosine of its angle to +Z, so within 20 degrees means at
        // least about 0.94. The small margin absorbs float rounding.
        EXPECT_GE(dir.z, std::cos(20.0f * math::kDeg2Rad) - 1e-4f);
    }
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
    ParticleSystem* p = MakeSystem(false);
    p->maxParticles = 5;
    p->Emit(20);
    EXPECT_EQ(p->particleCount(), 5);
}

TEST_F(ParticleSystemTest, SwitchingOffClearsAndSwitchingOnReplays) {
    ParticleSystem* p = MakeSystem();
    Frame();
    GameObject* o = p->gameObject();
    // No frame runs before the checks, so the clearing has to happen within this call.
    o->SetActive(false);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);
    o->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
    Frame();
    EXPECT_EQ(p->particleCount(), 10);
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesTheSimulation) {
    ParticleSystem* p = MakeSystem();
    Frame();
    Time::SetTimeScale(0);
    // Four lifetimes' worth of frames: had any scaled time passed, the burst would be gone.
    Seconds(2.0f);
    EXPECT_EQ(p->particleCount(), 10);
    EXPECT_TRUE(p->isPlaying());
    Time::SetTimeScale(1);
}

TEST_F(ParticleSystemTest, SeedsReplayAndNeverDisturbTheGamesRandomStream) {
    // Reseeds both streams on each call, so runs can be compared although they share one scene.
    // Each run adds its own stopped system, and no frame steps the earlier ones.
    auto run = [&](bool withParticles) {
        Random::Seed(7);
        std::vector<float> draws;
        ParticleSystem* p = MakeSystem(false);
        p->SetSeed(99);
        for (int i = 0; i < 5; ++i) {
            if (withParticles) {
                p->Emit(3);
            }
            // Drawing between emissions means that a particle taking a number from the shared
            // stream would shift the draws after it.
            draws.push_back(Random::Range(0.0f, 1.0f));
        }
        std::vector<Vec3> velocities;
        for (const Particle& q : p->particles()) {
            velocities.push_back(q.velocity);
        }
        return std::make_pair(draws, velocities);
    };
    const auto a = run(true);
    const auto b = run(true);
    // This run emits nothing, so its draws show the game's stream undisturbed.
    const auto c = run(false);
    EXPECT_EQ(a.second, b.second) << "same seed, same particles";
    EXPECT_EQ(a.first, c.first) << "effects do not shift the game's draws";
}

}  // namespace
}  // namespace rv
