/*
 * Exercises a pool that makes a fixed number of effect copies, hands out inactive ones through
 * Criar and can reuse a copy once PoolDesliga has switched it off. The Pool helper builds the pool
 * object, sets its fields and steps the world once, so the tests that use it begin with the copies
 * already made. They then place copies, advance simulated time and check which are active. The
 * last test skips the helper to place a copy before any frame has run.
 */
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/testing/TestWorld.h"
#include "presentation/PoolDesliga.h"
#include "presentation/PoolObjs.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// A power of two is exact in binary, so adding up frames brings no rounding error: 64 frames are
// exactly one second.
constexpr float kFrame = 1.0f / 64.0f;

class PoolObjsTest : public ::testing::Test {
protected:
    PoolObjsTest() : world(1, kFrame) {}

    // A pool of `count` copies of an effect that switches off after `timer`.
    PoolObjs* Pool(int count, float timer = 2, bool rest = false,
                   std::function<void(GameObject*)> extra = nullptr) {
        GameObject* o = world.Create("Pool");
        auto* pool = o->AddComponent<PoolObjs>();
        pool->quantos = count;
        pool->usarTempoMinimo = rest;
        // Captures by value, so the template does not depend on the arguments of this call.
        pool->quem = Template("Fx", [timer, extra](Scene& s) {
            GameObject* fx = s.CreateObject("Fx");
            fx->AddComponent<PoolDesliga>()->timer_desligar = timer;
            // Runs after PoolDesliga is added, because the callbacks fetch that component from the
            // copy.
            if (extra) {
                extra(fx);
            }
            return fx;
        });
        world.Step();
        return pool;
    }

    TestWorld world;
};

TEST_F(PoolObjsTest, AFullPoolShowsNothingUntilACopySwitchesItselfOffAndIsReused) {
    PoolObjs* pool = Pool(2);
    ASSERT_EQ(pool->instancias.size(), 2u);
    for (const auto& copy : pool->instancias) {
        EXPECT_FALSE(copy->activeSelf());
    }
    GameObject* a = pool->Criar({1, 2, 3}, {0, 90, 0});
    GameObject* b = pool->Criar({4, 5, 6}, {0, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->transform()->position(), Vec3(1, 2, 3));
    EXPECT_NEAR(a->transform()->eulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(pool->Criar({0, 0, 0}, {0, 0, 0}), nullptr);
    // 1.9 s is just short of the 2 s timer; the 0.2 s below brings the total to 2.1 s, just past
    // it.
    world.StepSeconds(1.9f);
    EXPECT_EQ(pool->Criar({0, 0, 0}, {0, 0, 0}), nullptr);  // still busy
    world.StepSeconds(0.2f);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(pool->Criar({7, 7, 7}, {0, 0, 0}), a);  // the first free copy, reused
    EXPECT_EQ(pool->instancias.size(), 2u);           // the pool never grows
}

TEST_F(PoolObjsTest, WithARestTimeASecondPlacementTooSoonIsDropped) {
    PoolObjs* pool = Pool(3, 2, true);
    EXPECT_NE(pool->Criar({0, 0, 0}, {0, 0, 0}), nullptr);
    // 5 frames are 5/64 = 0.078 s, and 6 more make 11/64 = 0.172 s. Two of the three copies are
    // still free, so the refusal comes from the rest time and not from a full pool.
    world.Step(5);  // 0.08 s
    EXPECT_EQ(pool->Criar({0, 0, 0}, {0, 0, 0}), nullptr);
    world.Step(6);  // 0.17 s
    EXPECT_NE(pool->Criar({0, 0, 0}, {0, 0, 0}), nullptr);
}

TEST_F(PoolObjsTest, ACopyWaitingForItsParticlesGoesOffWhenTheyAreDone) {
    PoolObjs* pool = Pool(1, 5, false, [](GameObject* fx) {
        fx->GetComponent<PoolDesliga>()->espera_particulas = true;
        auto* p = fx->AddComponent<ParticleSystem>();
        // Emission ends after 0.1 s and the last particle lives 0.2 s more, so all are gone by
        // about 0.3 s. The checks fall on either side, at 0.15 s and 0.65 s.
        p->duration = 0.1f;
        p->lifetimeMin = p->lifetimeMax = 0.2f;
    });
    GameObject* fx = pool->Criar({0, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(fx);
    world.StepSeconds(0.15f);
    EXPECT_TRUE(fx->activeSelf());
    world.StepSeconds(0.5f);
    EXPECT_FALSE(fx->activeSelf());  // long before its 5 s timer
}

TEST_F(PoolObjsTest, AFadeGoesOnFromWhereItStoppedAndTheScaleIsDrawnOnEveryUse) {
    PoolObjs* pool = Pool(1, 1, false, [](GameObject* fx) {
        auto* off = fx->GetComponent<PoolDesliga>();
        off->transparente = true;
        off->variar_escala = true;
        off->escala_min = 0.5f;
        off->escala_max = 2;
        fx->AddComponent<SpriteRenderer>()->color = {1, 1, 1, 1};
    });
    GameObject* fx = pool->Criar({0, 0, 0}, {0, 0, 0});
    const float s1 = fx->transform()->localScale().x;
    world.StepSeconds(1.2f);
    ASSERT_FALSE(fx->activeSelf());
    const float alpha = fx->GetComponent<SpriteRenderer>()->color.a;
    // One use of 1 s takes about 0.3 off the alpha, which started at 1.
    EXPECT_NEAR(alpha, 1 - 0.3f, 0.03f);
    ASSERT_EQ(pool->Criar({0, 0, 0}, {0, 0, 0}), fx);
    world.Step();
    EXPECT_LT(fx->GetComponent<SpriteRenderer>()->color.a, alpha);  // not restored
    const float s2 = fx->transform()->localScale().x;
    EXPECT_GE(s1, 0.5f);
    EXPECT_LE(s1, 2.0f);
    EXPECT_NE(s1, s2);
}

TEST_F(PoolObjsTest, APlacementBeforeThePoolStartsMakesTheCopiesFirst) {
    GameObject* o = world.Create("Pool");
    auto* pool = o->AddComponent<PoolObjs>();
    pool->quantos = 2;
    pool->quem = Template("Fx", [](Scene& s) { return s.CreateObject("Fx"); });
    EXPECT_NE(pool->Criar({0, 0, 0}, {0, 0, 0}), nullptr);
    world.Step();
    // The pool's own start must not make a second set, which would give 4.
    EXPECT_EQ(pool->instancias.size(), 2u);
}

}  // namespace
}  // namespace rv
