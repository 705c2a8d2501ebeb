/*
 * Checks that a world's outcome depends on its seed alone, by running a small randomized
 * simulation and hashing where every object ends up. Each run builds its own TestWorld, so nothing
 * passes from one to the next except through global state, which is a fault this would reveal.
 */
#include "platform/core/Random.h"
#include "platform/testing/TestWorld.h"
#include "platform/time/Time.h"

#include <gtest/gtest.h>

#include <cstring>

namespace rv {
namespace {

// Wanders by random draws on both ticks and in a timed sequence, so any
// ordering or seeding fault changes where it ends up.
class Wanderer : public Component {
public:
    void Start() override { StartSequence(Jumps()); }
    void FixedUpdate() override {
        transform()->Translate({Random::Range(-1.0f, 1.0f) * Time::DeltaTime(), 0, 0}, true);
    }
    void Update() override {
        transform()->Rotate({0, static_cast<float>(Random::Range(0, 10)), 0});
    }
    Sequence Jumps() {
        for (;;) {
            co_await Wait(Random::Range(0.1f, 0.3f));
            transform()->Translate({0, 0, Random::Range(0.0f, 1.0f)}, true);
        }
    }
};

uint64_t RunAndHash(uint64_t seed) {
    TestWorld world(seed);
    for (int i = 0; i < 5; ++i) {
        world.Create("w" + std::to_string(i))->AddComponent<Wanderer>();
    }
    world.StepSeconds(20);  // 1,000 physics ticks
    uint64_t h = 1469598103934665603ull;
    for (const auto& o : world.scene().objects()) {
        const Vec3 p = o->transform()->position();
        const Quat r = o->transform()->rotation();
        // The raw bits are hashed without tolerance, so even a last-digit rounding difference
        // counts.
        const float v[7] = {p.x, p.y, p.z, r.x, r.y, r.z, r.w};
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, v, sizeof v);
        for (unsigned char b : bytes) {
            h = (h ^ b) * 1099511628211ull;
        }
    }
    return h;
}

TEST(Determinism, SameSeedGivesTheSameWorld) {
    EXPECT_EQ(RunAndHash(7), RunAndHash(7));
    // The second check guards the first: a hash that ignored the world would pass it too.
    EXPECT_NE(RunAndHash(7), RunAndHash(8));
}

}  // namespace
}  // namespace rv
