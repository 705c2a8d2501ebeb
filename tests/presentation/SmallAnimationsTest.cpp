/*
 * Covers a component that spins its object and two animator state behaviours, one drawing a random
 * integer parameter and one disabling or destroying things. The spin is measured from the
 * transform's axes after a known number of frames. The behaviours are mostly driven by calling
 * OnStateEnter directly, and the final test lets a real transition do it.
 */
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/scene/Transform.h"
#include "platform/testing/TestWorld.h"
#include "presentation/DisableAnimator.h"
#include "presentation/FillRandom.h"
#include "presentation/RotarSimples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace rv {
namespace {

constexpr float kFrame = 1.0f / 64.0f;

TEST(RotarSimples, SpinsAboutItsOwnAxisAtItsRateOnScaledTime) {
    TestWorld world(1, kFrame);
    GameObject* coin = world.Create("Coin");
    // Tilted, so "its own axis" differs from the world's.
    coin->transform()->SetRotation(math::Euler(90, 0, 0));
    auto* spin = coin->AddComponent<RotarSimples>();
    spin->axisY = true;
    const Vec3 up = coin->transform()->up();
    world.Step(64);  // 1 s at 70 degrees per second
    EXPECT_NEAR(math::Distance(coin->transform()->up(), up), 0, 1e-4f);  // the axis stays put
    // Forward is at right angles to the spin axis, so the angle between its old and new directions
    // is the full turn: 32 frames are 0.5 s, and 70 * 0.5 = 35 degrees.
    const Vec3 forward = coin->transform()->forward();
    world.Step(32);
    // Rounding can push the dot product slightly past 1, where acos gives NaN; the clamp prevents
    // that.
    const float turned = glm::degrees(
        std::acos(std::clamp(glm::dot(forward, coin->transform()->forward()), -1.0f, 1.0f)));
    EXPECT_NEAR(turned, 35, 0.1f);

    spin->axisY = false;
    // With axisY off the turn is about the object's own forward axis, which therefore has to stay
    // still while the rest rotates.
    const Vec3 ownForward = coin->transform()->forward();
    world.SetTimeScale(0);
    const Quat before = coin->transform()->rotation();
    world.Step(10);
    EXPECT_EQ(coin->transform()->rotation(), before);  // held while paused
    world.SetTimeScale(1);
    world.Step(16);
    EXPECT_NEAR(math::Distance(coin->transform()->forward(), ownForward), 0, 1e-4f);
}

class StateBehaviourTest : public ::testing::Test {
protected:
    StateBehaviourTest() : world(3, kFrame) {
        object = world.Create("Animated");
        animator = object->AddComponent<Animator>();
        auto c = std::make_shared<AnimatorController>();
        c->AddInt("Random");
        c->AddState("Idle", nullptr);
        animator->SetController(c);
        world.Step();
    }

    TestWorld world;
    GameObject* object = nullptr;
    Animator* animator = nullptr;
};

TEST_F(StateBehaviourTest, FillRandomDrawsFromTheHalfOpenRange) {
    FillRandom fill;
    std::set<int> seen;
    // With four equally likely values, 200 draws practically cannot miss one. The expected set
    // also lacks 4, which shows that the default upper bound is excluded.
    for (int i = 0; i < 200; ++i) {
        fill.OnStateEnter(*animator, {}, 0);
        seen.insert(animator->GetInteger("Random"));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    // An upper bound of 1 leaves 0 as the only possible draw.
    fill.randomMax = 1;
    for (int i = 0; i < 20; ++i) {
        fill.OnStateEnter(*animator, {}, 0);
        EXPECT_EQ(animator->GetInteger("Random"), 0);
    }
}

TEST_F(StateBehaviourTest, DisableAnimatorDoesWhatItsFlagsSay) {
    // With the default flags only the animator is disabled; the object stays active.
    DisableAnimator off;
    off.OnStateEnter(*animator, {}, 0);
    EXPECT_FALSE(animator->enabled());
    EXPECT_TRUE(object->activeSelf());

    animator->SetEnabled(true);
    off.disableAnimator = false;
    off.disbaleObject = true;
    off.OnStateEnter(*animator, {}, 0);
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(object->activeSelf());

    object->SetActive(true);
    off.disbaleObject = false;
    off.destroyObject = true;
    // The reference turns null once the object is destroyed, which is checked after a full frame.
    Ref<GameObject> ref = object;
    off.OnStateEnter(*animator, {}, 0);
    world.Step();
    EXPECT_FALSE(ref);
}

TEST_F(StateBehaviourTest, EnteringTheStateRunsTheBehaviour) {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", nullptr);
    c->AddState("Gone", nullptr).AddBehaviour<DisableAnimator>();
    // Exit time 0 and duration 0 let the transition out of Idle happen without waiting for a clip,
    // so four frames are enough to enter Gone.
    c->AddTransition("Idle", "Gone").ExitTime(0).Duration(0);
    animator->SetController(c);
    world.Step(4);
    EXPECT_FALSE(animator->enabled());
}

}  // namespace
}  // namespace rv
