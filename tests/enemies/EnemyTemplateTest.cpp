/*
 * Builds the full enemy from its template and follows it through wiring, looks, walking, falling,
 * knock-out and hits. Standing supplies a settled, idle enemy for most tests; RunFor then steps
 * the world until a condition on that enemy holds. The last test gathers results over many fresh
 * worlds, because staggering depends on chance and on where the hit lands.
 */
#include "EnemyWorld.h"

#include "content/Palette.h"
#include "enemies/RagdollPuppetLink.h"
#include "match/RaraveduChar.h"
#include "platform/ragdoll/BehaviourPuppet.h"
#include "platform/ragdoll/PuppetMaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace rv {
namespace {

using test::EnemyWorld;
using Action = RaraveduIA::Action;

// One full enemy standing at (0, 0, 12) facing the player.
RaraveduIA* Standing(EnemyWorld& w, const EnemyTemplateDef& def = {}) {
    // With useTarget off the enemy stays idle until a test calls GoTarget or turns the flag back
    // on. The short wait lets the ragdoll settle before its pelvis position is read.
    RaraveduIA* ia = nullptr;
    w.Build([&] {
        w.Target({0, 0, 30});
        w.Target({12, 0, 26});
        ia = w.TemplateEnemy({0, 0, 12}, 180, def);
        ia->useTarget = false;
    });
    w.Seconds(0.3f);
    return ia;
}

bool Staggered(const RaraveduIA* ia) {
    return ia->action == Action::loseBalance;
}

// Ties a condition to one enemy for RunUntil. Callers read true as reached within the given
// seconds and false as timed out.
bool RunFor(EnemyWorld& w, const RaraveduIA* ia, const std::function<bool(const RaraveduIA*)>& done,
            float seconds) {
    return w.RunUntil([&] { return done(ia); }, seconds);
}

TEST(EnemyTemplate, WiresEverythingTheEnemyLooksFor) {
    EnemyWorld w;
    RaraveduIA* ia = Standing(w);
    auto* puppet = ia->gameObject()->GetComponentInChildren<PuppetMaster>();
    ASSERT_NE(puppet, nullptr);
    // The pelvis has to be the ragdoll's physical one, since the tests judge standing and lying by
    // its height. The hand and chest points further down belong to the animated character instead.
    EXPECT_EQ(ia->pelvis.Get(), puppet->pelvis());
    EXPECT_NE(ia->puppet.Get(), nullptr);
    // Two fields name the same component, and both must be set to it.
    EXPECT_EQ(ia->puppet.Get(), ia->behaviourPuppet.Get());
    EXPECT_EQ(ia->bodyParts.size(), static_cast<size_t>(puppet->muscleCount()));
    EXPECT_EQ(ia->character->gameObject()->GetComponent<Animator>(), ia->animator.Get());
    EXPECT_EQ(ia->character->gameObject()->GetComponent<NavMeshAgent>(), ia->nav.Get());
    EXPECT_NE(ia->character->gameObject()->GetComponent<StepSound>(), nullptr);
    EXPECT_NE(ia->character->gameObject()->GetComponentInChildren<NearSensor>(), nullptr);
    EXPECT_NE(puppet->pelvis()->gameObject()->GetComponentInChildren<RaraveduChar>(), nullptr);
    EXPECT_TRUE(ia->ballPos->IsChildOf(FindDeep(ia->character, "RightHand")));
    EXPECT_TRUE(ia->front->IsChildOf(FindDeep(ia->character, "Chest")));
    EXPECT_TRUE(ia->back->IsChildOf(FindDeep(ia->character, "Chest")));
    for (const Ref<MeshRenderer>* r : {&ia->skinEyes1, &ia->skinEyes2, &ia->skinFace, &ia->skinBody,
                                       &ia->hair01, &ia->eyeBrows}) {
        EXPECT_TRUE(*r);
    }
    // Sets drop repeats, so the sizes below prove that the three skins and four hair colours are
    // different materials.
    const std::set<Material*> skins{ia->skinColor1.get(), ia->skinColor2.get(),
                                    ia->skinColor3.get()};
    const std::set<Material*> hairs{ia->hairColor1.get(), ia->hairColor2.get(),
                                    ia->hairColor3.get(), ia->hairColor4.get()};
    EXPECT_EQ(skins.size(), 3u);
    EXPECT_EQ(hairs.size(), 4u);
    EXPECT_TRUE(ia->glassesObj);
    EXPECT_TRUE(ia->hair01Obj);
    EXPECT_TRUE(ia->energyGroup && ia->energyBar && ia->energyBarBack);
    EXPECT_EQ(ia->visionMask, kEnemyVisionDefault);
    // The ragdoll weighs half its built mass.
    float mass = 0;
    // Every body part needs the enemy layer and tag, not just the root, because a hit lands on a
    // single part.
    for (const Ref<Rigidbody>& rb : ia->bodyParts) {
        mass += rb->mass();
        EXPECT_EQ(rb->gameObject()->layer(), test::kEnemyLayer);
        EXPECT_TRUE(rb->gameObject()->CompareTag("Enemy"));
    }
    EXPECT_NEAR(mass, 35, 0.5f);
    // The player's push reaches the pelvis through the puppet.
    EXPECT_TRUE(ia->PelvisMuscleHit(10, {0, 2, 10}, {0, 0, 11}));
}

// Builds through BuildEnemyAt directly, with a spawn transform, instead of the helper the other
// tests use.
TEST(EnemyTemplate, StandsAtItsSpawnPoint) {
    EnemyWorld w;
    RaraveduIA* ia = nullptr;
    w.Build([&] {
        GameObject* spawn = w.Create("Spawn");
        spawn->transform()->SetPosition({5, 0, 14});
        ia = BuildEnemyAt(w.world.scene(), {}, {5, 0, 14}, 180, spawn->transform())
                 ->GetComponent<RaraveduIA>();
    });
    w.Seconds(0.5f);
    EXPECT_EQ(ia->action, Action::idle);
    EXPECT_NEAR(ia->pelvis->position().x, 5, 0.3f);
    EXPECT_NEAR(ia->pelvis->position().z, 14, 0.3f);
    EXPECT_GT(ia->pelvis->position().y, 0.8f);
    EXPECT_TRUE(ia->nav->isOnNavMesh());
    // A yaw of 180 degrees turns forward to -Z. The bound of -0.9 allows about 25 degrees of
    // drift.
    EXPECT_LT(glm::dot(ia->character->forward(), Vec3(0, 0, 1)), -0.9f);  // faces -Z
}

// Material addresses are compared across 24 separate worlds, so totals of exactly 3 and 4 also
// require that enemies share their materials instead of each making new ones.
TEST(EnemyTemplate, RandomLooksSwapMaterialsAndTakeOffGlassesAndHair) {
    std::set<Material*> faces;
    std::set<Material*> hairs;
    int noGlasses = 0;
    int bald = 0;
    int femaleBald = 0;
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        EnemyWorld w(seed);
        RaraveduIA* man = nullptr;
        RaraveduIA* woman = nullptr;
        EnemyTemplateDef female;
        female.female = true;
        w.Build([&] {
            man = w.TemplateEnemy({-2, 0, 12});
            woman = w.TemplateEnemy({2, 0, 12}, 180, female);
        });
        faces.insert(man->skinFace->material().get());
        hairs.insert(man->hair01->material().get());
        EXPECT_EQ(man->skinFace->material(), man->skinBody->material());
        EXPECT_EQ(man->skinFace->material(), man->skinEyes1->material());
        EXPECT_EQ(man->hair01->material(), man->eyeBrows->material());
        noGlasses += man->glassesObj->activeSelf() ? 0 : 1;
        bald += man->hair01Obj->activeSelf() ? 0 : 1;
        femaleBald += woman->hair01Obj->activeSelf() ? 0 : 1;
        // A bald man must have lost his glasses too. Every bald man is therefore also counted in
        // noGlasses, and the strict comparison below needs at least one who lost only the glasses.
        if (!man->hair01Obj->activeSelf()) {
            EXPECT_FALSE(man->glassesObj->activeSelf());
        }
    }
    EXPECT_EQ(faces.size(), 3u);
    EXPECT_EQ(hairs.size(), 4u);
    EXPECT_GT(noGlasses, bald);
    EXPECT_GT(bald, 0);
    EXPECT_EQ(femaleBald, 0);
}

TEST(EnemyTemplate, WalksWithItsRagdollAndStopsAtTheTarget) {
    EnemyWorld w;
    RaraveduIA* ia = Standing(w);
    ia->GoTarget();
    ASSERT_TRUE(RunFor(
        w, ia, [](auto* e) { return e->action == Action::target; }, 1));
    // The largest gap is recorded at every poll, since a body that lagged behind its agent and
    // caught up would look right at the end.
    float farthest = 0;
    ASSERT_TRUE(RunFor(
        w, ia,
        [&](auto* e) {
            farthest = std::max(farthest, e->distNav);
            return e->action == Action::idle;
        },
        15));
    EXPECT_LT(farthest, 1.6f);  // the body stays over its agent
    EXPECT_LE(math::Distance(ia->character->position(), ia->target->position()),
              ia->distanceOk + 0.05f);
    EXPECT_GT(ia->pelvis->position().y, 0.8f);  // standing
}

TEST(EnemyTemplate, AStaggerFallsThenGetsUpAndWalksAgain) {
    EnemyWorld w;
    RaraveduIA* ia = Standing(w);
    ia->GoTarget();
    ASSERT_TRUE(RunFor(
        w, ia, [](auto* e) { return e->action == Action::target; }, 1));
    w.Seconds(0.5f);
    auto* behaviour = ia->gameObject()->GetComponentInChildren<BehaviourPuppet>();
    behaviour->LoseBalance();
    // No step is taken between LoseBalance and these checks: the action and the loss of one energy
    // must follow within the call itself.
    EXPECT_EQ(ia->action, Action::loseBalance);
    EXPECT_FLOAT_EQ(ia->energy, ia->energyMax - 1);
    w.Seconds(1);
    EXPECT_FALSE(ia->nav->enabled());
    EXPECT_LT(ia->pelvis->position().y, 0.6f);  // lying

    ASSERT_TRUE(RunFor(
        w, ia, [](auto* e) { return e->action == Action::idle; }, 8));
    // The agent is still off when idle first returns. It has to come back by the time the enemy
    // walks, which the speed check below proves.
    EXPECT_FALSE(ia->nav->enabled());
    ia->useTarget = true;
    ASSERT_TRUE(RunFor(
        w, ia, [](auto* e) { return e->action == Action::target; }, 6));
    w.Seconds(1);
    EXPECT_GT(ia->navVelo, 1);
    EXPECT_GT(ia->pelvis->position().y, 0.8f);
    EXPECT_LT(ia->distNav, 1.6f);
}

// Unlike a stagger, the puppet must end in the Dead state, and the match must count the enemy
// exactly once.
TEST(EnemyTemplate, AKnockOutLeavesALimpRagdoll) {
    EnemyWorld w;
    RaraveduIA* ia = Standing(w);
    ia->HeadShoot();
    w.Seconds(2.5f);
    auto* puppet = ia->gameObject()->GetComponentInChildren<PuppetMaster>();
    EXPECT_EQ(puppet->state(), PuppetState::Dead);
    EXPECT_LT(ia->pelvis->position().y, 0.5f);
    EXPECT_EQ(w.control->deadEnemies, 1);
}

// Whether a 15 kg ball flying at `speed` toward the body at `aim` (offset
// across, height) staggers the enemy; -1 when it missed the body.
int BallStaggers(float speed, const Vec2& aim) {
    EnemyWorld w(3);
    RaraveduIA* ia = Standing(w);
    ia->energy = 4;
    const Vec3 body = ia->pelvis->position();
    RaraveduBall* ball = nullptr;
    w.world.Build([&](Scene&) { ball = w.Ball({body.x + aim.x, aim.y, body.z - 4}); });
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetMass(15);
    ball->Launch();
    // The flag, gravity and velocity are set after Launch so that these values are the ones that
    // hold. Without gravity the ball keeps the height it was aimed at.
    ball->firstHit = true;  // not the first contact: no head shot
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, speed});
    const bool staggered = RunFor(w, ia, Staggered, 1);
    // An enemy that took the hit without staggering is recorded in lastEnemy. Having neither sign
    // means a miss, which must not be counted as a hit withstood.
    if (!staggered && !ball->lastEnemy) {
        return -1;
    }
    return staggered ? 1 : 0;
}

// Only the seed differs between calls, so different answers come from the random part of the
// reaction.
bool PushStaggers(uint64_t seed) {
    EnemyWorld w(seed);
    RaraveduIA* ia = Standing(w);
    const Vec3 body = ia->pelvis->position();
    const Vec3 from{body.x, 0, body.z - 1.2f};
    ia->PelvisMuscleHit(10, {0, 2, 10}, from);
    return RunFor(w, ia, Staggered, 1);
}

TEST(EnemyTemplate, SoftTouchesNeverStaggerHardHitsSometimesPushesUsually) {
    int soft = 0;
    for (float y : {0.5f, 0.9f, 1.2f}) {
        soft += BallStaggers(3, {0, y}) == 1 ? 1 : 0;
    }
    EXPECT_EQ(soft, 0);

    int hard = 0;
    int landed = 0;
    for (float x : {-0.3f, 0.0f, 0.3f}) {
        for (float y : {0.5f, 0.9f, 1.2f, 1.35f}) {
            const int r = BallStaggers(25, {x, y});
            hard += r == 1 ? 1 : 0;
            landed += r >= 0 ? 1 : 0;
        }
    }
    // Twelve shots are fired and at least ten must land, or the share below would mean little.
    // With 12 landed the limit is 8, so at most 7 may stagger; with 10 it is 6, so at most 5.
    ASSERT_GE(landed, 10);
    EXPECT_GT(hard, 0);
    EXPECT_LT(hard, landed * 2 / 3);

    int pushes = 0;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        pushes += PushStaggers(seed) ? 1 : 0;
    }
    // Between four and seven of the eight pushes must stagger: usual, but never certain.
    EXPECT_GE(pushes, 4);
    EXPECT_LT(pushes, 8);
}

}  // namespace
}  // namespace rv
