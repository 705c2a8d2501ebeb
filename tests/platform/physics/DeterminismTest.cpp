/*
 * Checks that the physics simulation is repeatable: the same seed must lead to bit-identical
 * transforms after a long, busy run. RunArena builds a world of its own, fills it with randomly
 * placed balls and crates, steps it and folds every object's pose into one hash. The test compares
 * two runs of one seed, then a run of another.
 */
#include "PhysicsFixture.h"

#include "platform/core/Random.h"

#include <cstring>

namespace rv::physics_test {
namespace {

// Gravity comes on at the first contact, as for a thrown ball.
class Thrown : public Component {
public:
    void OnCollisionEnter(const Collision&) override {
        GetComponent<Rigidbody>()->SetUseGravity(true);
    }
};

// Works on the float's raw bits, with no tolerance, so even a last-digit difference shows.
// Multiplying after each xor makes the order of the values count too.
uint64_t Mix(uint64_t h, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

// Builds a small arena from a seed, runs 1,000 ticks and hashes every transform.
uint64_t RunArena(uint64_t seed) {
    // The draws below take no seed themselves; it enters the run only here.
    TestWorld world(seed);
    PhysicsWorld physics;
    physics.Install(world.loop());
    auto box = [&](const char* name, Vec3 centre, Vec3 size) {
        GameObject* go = world.Create(name);
        go->transform()->SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    };
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    box("WallN", {0, 1, 10}, {20, 2, 0.5f});
    box("WallS", {0, 1, -10}, {20, 2, 0.5f});
    box("WallE", {10, 1, 0}, {0.5f, 2, 20});
    box("WallW", {-10, 1, 0}, {0.5f, 2, 20});
    for (int i = 0; i < 12; ++i) {
        GameObject* ball = world.Create("Ball");
        // Braces evaluate their elements left to right, so the draws come in a fixed order. As
        // plain function arguments their order would be up to the compiler.
        ball->transform()->SetPosition(
            {Random::Range(-8.0f, 8.0f), Random::Range(0.5f, 4.0f), Random::Range(-8.0f, 8.0f)});
        ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
        ball->GetComponent<SphereCollider>()->SetBounciness(0.6f);
        auto* rb = ball->AddComponent<Rigidbody>();
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        rb->SetUseGravity(false);
        rb->SetVelocity({Random::Range(-20.0f, 20.0f), 0, Random::Range(-20.0f, 20.0f)});
        rb->AddRelativeTorque({static_cast<float>(Random::Range(200, 600)), 0, 100});
        ball->AddComponent<Thrown>();
    }
    for (int i = 0; i < 6; ++i) {
        // Heights go 0.5, 1.5, up to 5.5, so the 1 m crates never start inside one another,
        // wherever x and z fall.
        GameObject* crate = box(
            "Crate", {Random::Range(-6.0f, 6.0f), 0.5f + i, Random::Range(-6.0f, 6.0f)}, {1, 1, 1});
        crate->AddComponent<Rigidbody>()->SetMass(2);
    }
    world.StepPhysicsTicks(1000);
    uint64_t h = 1469598103934665603ull;
    // The hash depends on the order of this list as well as on the poses, so both runs must create
    // their objects in the same order.
    for (const auto& o : world.scene().objects()) {
        const Vec3 p = o->transform()->position();
        const Quat q = o->transform()->rotation();
        for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) {
            h = Mix(h, v);
        }
    }
    return h;
}

TEST(PhysicsDeterminism, SameSetupGivesTheSameTransformsAfterAThousandTicks) {
    const uint64_t a = RunArena(7);
    const uint64_t b = RunArena(7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, RunArena(8));  // the hash does see the scene
}

}  // namespace
}  // namespace rv::physics_test
