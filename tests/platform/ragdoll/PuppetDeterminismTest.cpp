/*
 * Runs a crowded puppet scene twice from one seed and compares hashes of where everything ended
 * up, then once from another seed. RunPuppets builds a fresh world each time, draws places,
 * angles, masses and speeds from Random, steps 1000 physics ticks in batches of 50 and folds every
 * transform into one number. The hash depends on the order of the Random draws and of the scene's
 * object list, but it is only compared with other runs of the same program, never with a stored
 * value.
 */
#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidControllers.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ragdoll/HumanoidPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rv {
namespace {

// Works on the bits of the float, so a difference in the last place, or between 0 and -0, changes
// the hash. The multiplication wraps around, as unsigned arithmetic may, and makes the order of
// the values count.
uint64_t Mix(uint64_t h, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

// Walks its character forward at a steady pace, as an agent would.
class Walker : public Component {
public:
    void FixedUpdate() override {
        // 0.028 m a tick at 0.02 s a tick is 1.4 m/s, the same speed the animator is given as
        // NavVelo.
        transform()->SetPosition(transform()->position() + transform()->forward() * 0.028f);
    }
};

// Three puppets (one animated and walking), balls thrown at them from
// seeded spots, one puppet killed halfway; hashes every transform.
uint64_t RunPuppets(uint64_t seed) {
    TestWorld world(seed);
    // Declared after the TestWorld, so it is destroyed first, while the loop it was installed in
    // still exists.
    PhysicsWorld physics;
    physics.Install(world.loop());
    GameObject* floor = world.Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({30, 1, 30});
    std::vector<HumanoidPuppet> puppets;
    for (int i = 0; i < 3; ++i) {
        PuppetSetup setup;
        setup.layer = 9;
        // C++ leaves the order of the two draws in this call to the compiler, so hashes can be
        // compared only within one build.
        const Vec3 at(Random::Range(-4.0f, 4.0f), 0, Random::Range(-4.0f, 4.0f));
        puppets.push_back(
            BuildHumanoidPuppet(world.scene(), "Enemy", at, Random::Range(0.0f, 360.0f), setup));
    }
    auto* animator = puppets[0].character->AddComponent<Animator>();
    animator->SetController(controllers::Enemy());
    animator->SetFloat("NavVelo", 1.4f);
    puppets[0].character->AddComponent<Walker>();
    // Twenty rounds of 50 ticks: the first eight, at ticks 0 to 350, each throw a ball, and the
    // round at 500 begins with the kill.
    for (int tick = 0; tick < 1000; tick += 50) {
        if (tick < 400) {
            // The upper bound has to be exclusive, as the valid indices are 0 to 2.
            const HumanoidPuppet& target = puppets[static_cast<size_t>(Random::Range(0, 3))];
            GameObject* ball = world.Create("Ball");
            const Vec3 from(Random::Range(-10.0f, 10.0f), 1.2f, -12);
            ball->transform()->SetPosition(from);
            ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
            auto* rb = ball->AddComponent<Rigidbody>();
            rb->SetMass(Random::Range(2.0f, 8.0f));
            // At 25 m/s a ball moves 0.5 m in one tick, more than its 0.4 m width, so without
            // continuous detection it could skip past a limb.
            rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
            rb->SetVelocity(glm::normalize(target.puppet->pelvis()->position() - from) *
                            Random::Range(8.0f, 25.0f));
        }
        if (tick == 500) {
            puppets[2].puppet->Kill();
        }
        world.StepPhysicsTicks(50);
    }
    uint64_t h = 1469598103934665603ull;
    for (const auto& o : world.scene().objects()) {
        const Vec3 p = o->transform()->position();
        const Quat q = o->transform()->rotation();
        for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) {
            h = Mix(h, v);
        }
    }
    return h;
}

TEST(PuppetDeterminism, SameSeedGivesTheSameTransformsAfterAThousandTicks) {
    const uint64_t a = RunPuppets(11);
    EXPECT_EQ(a, RunPuppets(11));
    EXPECT_NE(a, RunPuppets(12));  // the hash does see the scene
}

}  // namespace
}  // namespace rv
