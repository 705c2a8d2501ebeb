/*
 * Puts an enemy in a small scene, damages it through its public calls or through thrown balls, and
 * checks what follows from each hit. Most tests start from OneEnemy, call a damage method, let
 * some time pass and then read the energy, the action, the puppet state and the counters of the
 * match controller. Two parametrised suites run the same checks over a table: one for the limits
 * of an ordinary ball hit, one for the different ways to be knocked out. Time matters throughout,
 * because cooldowns, the limp spell and the switching of the navigation agent run on the world's
 * clock.
 */
#include "EnemyWorld.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

using test::EnemyWorld;
using test::TestEnemy;
using Action = RaraveduIA::Action;
using PuppetState = EnemyPuppet::State;

// Builds two targets and one enemy at (0, 0, 12), then runs a step so that the enemy has started
// before the test touches it. The default of 3 points lies one below the maximum, so a test can
// tell a stored scene value from a full start.
TestEnemy OneEnemy(EnemyWorld& w, float energy = 3) {
    TestEnemy e;
    w.Build([&] {
        w.Target({15, 0, 25});
        w.Target({-15, 0, 25});
        e = w.Enemy({0, 0, 12});
        // Set inside the build callback, before the first step, so that start-up finds it as a
        // value from the scene. A 0 here is replaced by the maximum, as SceneEnergyZeroStartsFull
        // checks.
        e.ia->energy = energy;
        // Keeps the enemy standing idle, so that walking does not disturb the checks. Tests that
        // need it to walk call GoTarget or turn this back on.
        e.ia->useTarget = false;
    });
    w.Step();
    return e;
}

Color BarColor(const TestEnemy& e) {
    return e.ia->energyBar->gameObject()->GetComponent<SpriteRenderer>()->color;
}

// The bar's width is the energy divided by the maximum of 4: 3 points give 0.75, 2 give 0.5 and 0
// gives 0. The colour changes with the points left, yellow at 2 and red at 1.
TEST(RaraveduIADamage, StartsAtThreeOfFourInTheSceneColourThenYellowThenRed) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    EXPECT_FLOAT_EQ(e.ia->energy, 3);
    EXPECT_FLOAT_EQ(e.ia->energyBar->localScale().x, 0.75f);
    EXPECT_FLOAT_EQ(e.ia->energyBar->localScale().y, 0.12f);
    EXPECT_EQ(BarColor(e), test::kBarGreen);

    e.ia->EnergyLoss(1);
    EXPECT_FLOAT_EQ(e.ia->energyBar->localScale().x, 0.5f);
    EXPECT_EQ(BarColor(e), Color(1, 0.9215686f, 0.0156863f, 1));
    EXPECT_EQ(e.ia->energyBarBack->color, e.ia->colorBackHit);
    // The back of the bar changes colour at the hit itself and must have returned to normal by 0.6
    // s.
    w.Seconds(0.6f);
    EXPECT_EQ(e.ia->energyBarBack->color, e.ia->colorBackNormal);

    e.ia->EnergyLoss(1);
    EXPECT_EQ(BarColor(e), Color(1, 0, 0, 1));
    // One point is left, so this loss would lead to -1.5 without the lower limit. A negative value
    // would also give the bar a negative scale.
    e.ia->EnergyLoss(2.5f);  // shown and stored as 0
    EXPECT_FLOAT_EQ(e.ia->energy, 0);
    EXPECT_FLOAT_EQ(e.ia->energyBar->localScale().x, 0);
    EXPECT_EQ(e.ia->action, Action::dead);
}

TEST(RaraveduIADamage, SceneEnergyZeroStartsFull) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w, 0);
    EXPECT_FLOAT_EQ(e.ia->energy, e.ia->energyMax);
    EXPECT_FLOAT_EQ(e.ia->energyBar->localScale().x, 1);
}

// One row of the hit filter: force and velocity go to AnyBallHit as its second and fourth
// arguments. The name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
struct HitCase {
    const char* name;
    float force;
    float velocity;
    bool counts;
};

class BallHitFilter : public ::testing::TestWithParam<HitCase> {};

// The power passed is 1, so an accepted hit takes the energy from 3 to 2 and a refused one leaves
// it at 3.
TEST_P(BallHitFilter, SlowBallsAndSoftContactsAreIgnored) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.ia->AnyBallHit({0, 1, 12}, GetParam().force, 1, GetParam().velocity);
    EXPECT_FLOAT_EQ(e.ia->energy, GetParam().counts ? 2.0f : 3.0f);
}

// Both limits are inclusive: force 3 with velocity 2 still counts. Falling below either one is
// enough to refuse the hit, even when the other value is 10.
INSTANTIATE_TEST_SUITE_P(RaraveduIADamage, BallHitFilter,
                         ::testing::Values(HitCase{"hard", 10, 10, true},
                                           HitCase{"at_the_limits", 3, 2, true},
                                           HitCase{"slow_ball", 10, 1.9f, false},
                                           HitCase{"soft_contact", 2.9f, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hits arrive at 0, 0.1, 0.25 and 0.5 s. The one at 0.1 s is refused, and the one at 0.25 s counts
// although it comes 0.15 s after the refused one, so a refused hit must not restart the cooldown.
// The energy goes 3, 2, 1, 0.
TEST(RaraveduIADamage, HitsWithinTheCooldownAreIgnoredAndThirdAcceptedHitKnocksOut) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    const float power = GameManager::ballHitPower;
    // The count of three hits rests on a power of 1, so the test stops here if that value changes.
    ASSERT_FLOAT_EQ(power, 1);
    e.ia->AnyBallHit({0, 1, 12}, 10, power, 10);
    w.Seconds(0.1f);
    e.ia->AnyBallHit({0, 1, 12}, 10, power, 10);  // inside 0.2 s
    EXPECT_FLOAT_EQ(e.ia->energy, 2);
    w.Seconds(0.15f);
    e.ia->AnyBallHit({0, 1, 12}, 10, power, 10);
    EXPECT_FLOAT_EQ(e.ia->energy, 1);
    EXPECT_EQ(e.ia->action, Action::idle);
    w.Seconds(0.25f);
    e.ia->AnyBallHit({0, 1, 12}, 10, power, 10);
    EXPECT_EQ(e.ia->action, Action::dead);
    EXPECT_EQ(w.control->deadEnemies, 1);
    // A knocked-out body still takes the hit; the bar stays at 0.
    w.Seconds(0.25f);
    e.ia->AnyBallHit({0, 1, 12}, 10, power, 10);
    EXPECT_FLOAT_EQ(e.ia->energy, 0);
    EXPECT_EQ(w.control->deadEnemies, 1);
}

// A thrown ball toward the head of an enemy standing at (0, 0, 12).
RaraveduBall* ThrowAtHead(EnemyWorld& w, bool alreadyTouched) {
    RaraveduBall* ball = nullptr;
    w.world.Build([&](Scene&) { ball = w.Ball({0, 1.65f, 8}); });
    w.Step();
    ball->Launch();
    // Written after Launch, so that this value is the one the ball carries into its flight.
    ball->firstHit = alreadyTouched;
    auto* rb = ball->GetComponent<Rigidbody>();
    // Without gravity the ball keeps its height of 1.65. VelocityChange ignores the mass, so it
    // flies at 20 units per second and covers the 4 units to the enemy in about 0.2 s, well inside
    // the 0.5 s the test waits.
    rb->SetUseGravity(false);
    rb->AddForce({0, 0, 20}, ForceMode::VelocityChange);
    return ball;
}

// The enemy starts with all 4 points, so an ordinary hit of one point could not knock it out; a
// dead enemy here means that the contact was taken as a head shot.
TEST(RaraveduIADamage, AHeadShotKnocksOutOnlyOnTheBallsFirstContact) {
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched);
        EnemyWorld w;
        TestEnemy e = OneEnemy(w, 4);
        ThrowAtHead(w, touched);
        w.Seconds(0.5f);
        EXPECT_EQ(e.ia->action == Action::dead, !touched);
        EXPECT_EQ(w.control->totalHeadShots, touched ? 0 : 1);
        EXPECT_EQ(w.control->deadEnemies, touched ? 0 : 1);
    }
}

// The first blast costs a point and makes the body limp, and while explosionEffect is set a
// further blast is free. The energy goes from 3 to 2, stays at 2 for the blast at 1 s, and falls
// to 1 at the third.
TEST(RaraveduIADamage, TwoExplosionsWithinTwoSecondsCostOnePoint) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.ia->ExplosionHit();
    EXPECT_EQ(e.puppet->puppetState, PuppetState::dead);
    EXPECT_TRUE(e.ia->explosionEffect);
    w.Seconds(1);
    e.ia->ExplosionHit();
    EXPECT_FLOAT_EQ(e.ia->energy, 2);
    EXPECT_EQ(e.ia->action, Action::idle);  // the state is kept while limp
    // Now 3.1 s after the first blast and 2.1 s after the ignored one, so the two seconds are over
    // counted from either of them.
    w.Seconds(2.1f);
    EXPECT_EQ(e.puppet->puppetState, PuppetState::alive);
    EXPECT_FALSE(e.ia->explosionEffect);
    e.ia->ExplosionHit();
    EXPECT_FLOAT_EQ(e.ia->energy, 1);
}

// The end of the limp spell normally sets the puppet alive again. If the enemy was knocked out
// meanwhile, the spell must still clear explosionEffect but leave the puppet dead.
TEST(RaraveduIADamage, KnockedOutDuringTheLimpSpellStaysLimp) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.ia->ExplosionHit();
    e.ia->DieWater();
    w.Seconds(3.5f);
    EXPECT_EQ(e.puppet->puppetState, PuppetState::dead);
    EXPECT_FALSE(e.ia->explosionEffect);
}

// One way of being knocked out, given as the calls that lead to it. The world is passed along
// because a road may need time to pass between two calls.
struct Road {
    const char* name;
    std::function<void(EnemyWorld&, TestEnemy&)> knockOut;
};

class KnockOut : public ::testing::TestWithParam<Road> {};

// Most roads call a second lethal method on an enemy that is already dead, which must not add to
// deadEnemies again. Whichever came first, the agent, the energy display, the animator and the
// puppet have to end in the same state.
TEST_P(KnockOut, ReportsTheDeadEnemyOnceWhateverTheRoad) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    GetParam().knockOut(w, e);
    // Some roads do not finish within their calls: the fall out of the world is noticed by the
    // enemy itself in a later frame.
    w.Seconds(0.5f);
    EXPECT_EQ(e.ia->action, Action::dead);
    EXPECT_EQ(w.control->deadEnemies, 1);
    EXPECT_FALSE(e.agent->enabled());
    EXPECT_FALSE(e.ia->energyGroup->activeSelf());
    EXPECT_TRUE(e.animator->GetBool("Dead"));
    EXPECT_EQ(e.puppet->puppetState, PuppetState::dead);
    // Dead is final: nothing brings it back.
    e.ia->LoseBalance();
    e.ia->SetIdle();
    e.ia->PlayerRevived();
    e.ia->NearPlayer();
    // Longer than the limp spell, so a recovery left over from the explosion roads would have run
    // by now.
    w.Seconds(3.5f);
    EXPECT_EQ(e.ia->action, Action::dead);
    EXPECT_EQ(e.puppet->puppetState, PuppetState::dead);
    EXPECT_EQ(w.control->deadEnemies, 1);
}

INSTANTIATE_TEST_SUITE_P(RaraveduIADamage, KnockOut,
                         ::testing::Values(Road{"water_after_explosion",
                                                [](EnemyWorld& w, TestEnemy& e) {
                                                    e.ia->ExplosionHit();
                                                    w.Seconds(0.2f);
                                                    e.ia->DieWater();
                                                }},
                                           Road{"head_shot_on_a_falling_body",
                                                [](EnemyWorld&, TestEnemy& e) {
                                                    // Takes more than the 3 points there are, so the
                                                    // enemy is already dead when the head shot arrives.
                                                    e.ia->EnergyLoss(5);
                                                    e.ia->HeadShoot();
                                                }},
                                           Road{"out_then_water",
                                                [](EnemyWorld&, TestEnemy& e) {
                                                    e.ia->DieOut();
                                                    e.ia->DieWater();
                                                }},
                                           Road{"lost_balance_at_one_point",
                                                [](EnemyWorld&, TestEnemy& e) {
                                                    // Leaves one point, which the lost balance then
                                                    // takes, so the knock-out comes from Lose and the
                                                    // head shot meets a dead enemy.
                                                    e.ia->EnergyLoss(2);
                                                    e.puppet->Lose();
                                                    e.ia->HeadShoot();
                                                }},
                                           Road{"fell_out_of_the_world",
                                                [](EnemyWorld&, TestEnemy& e) {
                                                    // Moves just the body, without any damage call; the
                                                    // enemy's own check of its height has to knock it
                                                    // out.
                                                    e.pelvis->SetPosition({0, -11, 12});
                                                }},
                                           Road{"explosion_takes_the_last_point",
                                                [](EnemyWorld&, TestEnemy& e) {
                                                    // With one point left the first blast is lethal, and
                                                    // the second must not count a second dead enemy.
                                                    e.ia->EnergyLoss(2);
                                                    e.ia->ExplosionHit();
                                                    e.ia->ExplosionHit();
                                                }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two counters are independent: DieOut has already counted the enemy, and the later head shot
// raises totalHeadShots alone.
TEST(RaraveduIADamage, HeadShotOnTheDeadStillCountsForTheMatch) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.ia->DieOut();
    e.ia->HeadShoot();
    EXPECT_EQ(w.control->totalHeadShots, 1);
    EXPECT_EQ(w.control->deadEnemies, 1);
}

TEST(RaraveduIADamage, AKnockedOutOrStaggeredEnemyDropsItsBall) {
    for (bool stagger : {false, true}) {
        SCOPED_TRACE(stagger);
        EnemyWorld w;
        TestEnemy e;
        RaraveduBall* ball = nullptr;
        w.Build([&] {
            e = w.Enemy({0, 0, 12});
            e.ia->useTarget = false;
            ball = w.Ball({0.5f, 0.22f, 12.5f});
        });
        w.camera->transform()->LookAt({0, 1, -20});
        ASSERT_TRUE(w.RunUntil([&] { return e.ia->hasBall; }, 0.5f));
        if (stagger) {
            e.puppet->Lose();
        } else {
            e.ia->Die();
        }
        // No step runs between the call and these checks, so Die and the stagger must both release
        // the ball at once: no parent, moved by physics again, back on the free layer and
        // available.
        EXPECT_FALSE(e.ia->hasBall);
        EXPECT_EQ(ball->transform()->parent(), nullptr);
        EXPECT_FALSE(ball->GetComponent<Rigidbody>()->isKinematic());
        EXPECT_EQ(ball->gameObject()->layer(), test::kFreeBallLayer);
        EXPECT_TRUE(ball->isAvailable);
        w.Seconds(1);
        EXPECT_LT(ball->transform()->position().y, 0.5f);  // it fell
    }
}

// Follows the navigation agent through a stagger. It stays on for the moment of the fall, goes off
// shortly after, remains off when balance returns, and comes back with the next target search.
TEST(RaraveduIADamage, AStaggerCostsAPointThenTheEnemyGetsUpAndWalksAgain) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.ia->GoTarget();
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 1));
    w.Seconds(0.5f);
    ASSERT_GT(e.ia->navVelo, 1);

    e.puppet->Lose();
    EXPECT_EQ(e.ia->action, Action::loseBalance);
    EXPECT_FLOAT_EQ(e.ia->energy, 2);
    EXPECT_EQ(e.ia->energyBarBack->color, e.ia->colorBackHit);
    EXPECT_TRUE(e.agent->enabled());
    w.Ticks(2);
    EXPECT_FALSE(e.agent->enabled());  // switched off one tick later

    e.puppet->Regain();
    EXPECT_EQ(e.ia->action, Action::idle);
    EXPECT_FALSE(e.agent->enabled());  // until the next target search
    // OneEnemy had turned this off. From here the enemy has to find a target by itself, without a
    // call to GoTarget.
    e.ia->useTarget = true;
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 5));
    EXPECT_TRUE(e.agent->enabled());
    w.Seconds(0.5f);
    EXPECT_GT(e.ia->navVelo, 1);
}

// Covers a fall that the puppet did not report. The stagger needs both an unpinned puppet and a
// body away from its agent, and unlike one reported through Lose it costs no energy.
TEST(RaraveduIADamage, TheBalanceWatchStaggersAFallenBodyWithoutCost) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.puppet->balanceState = EnemyPuppet::Balance::unpinned;  // no notification
    w.Ticks(2);
    EXPECT_EQ(e.ia->action, Action::idle);  // the body is still over the agent
    // Two units to the side of the agent at (0, 0, 12), which is enough for the watch to act on
    // the next tick.
    e.pelvis->SetPosition({2, 0.3f, 12});
    w.Ticks(1);
    EXPECT_EQ(e.ia->action, Action::loseBalance);
    EXPECT_FLOAT_EQ(e.ia->energy, 3);
    w.Ticks(2);
    EXPECT_FALSE(e.agent->enabled());
}

TEST(RaraveduIADamage, TheDodgeResetsTheIdleTimerOnlyWhenStandingIdle) {
    EnemyWorld w;
    TestEnemy e;
    RaraveduBall* ball = nullptr;
    w.Build([&] {
        w.Target({15, 0, 25});
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
        // Rolling fast through the sensor: not picked up, and it leaves again.
        ball = w.Ball({-4, 0.22f, 12.3f});
    });
    w.Step();
    e.ia->timeRun = 4;
    ball->GetComponent<Rigidbody>()->SetVelocity({8, 0, 0});
    // The dodge sets timeRun from 4 back to exactly 1, which shows that it ran. At 8 units per
    // second the ball covers the 4 units to the enemy in about 0.5 s.
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->timeRun == 1; }, 1.5f));
    EXPECT_FALSE(e.ia->hasBall);
    EXPECT_EQ(e.ia->action, Action::idle);
    w.Step(6);
    EXPECT_EQ(e.animator->GetCurrentStateName(), "Dodge");

    // Walking, a ball passing by changes nothing.
    e.ia->GoTarget();
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 1));
    e.ia->timeRun = 4;
    e.ia->BallPassedNear();
    EXPECT_FLOAT_EQ(e.ia->timeRun, 4);
}

// The sequence does not touch the energy at once: it waits, then goes through LoseBalance, which
// takes the point from 3 to 2.
TEST(RaraveduIADamage, ChestImpactStaggersThroughLoseBalance) {
    EnemyWorld w;
    TestEnemy e = OneEnemy(w);
    e.ia->StartSequence(e.ia->ChestImpactAnim(true));
    w.Step();
    EXPECT_EQ(e.ia->action, Action::idle);  // waits for the end of the frame and two ticks
    w.Ticks(3);
    EXPECT_EQ(e.ia->action, Action::loseBalance);
    EXPECT_FLOAT_EQ(e.ia->energy, 2);
    w.Step(3);
    EXPECT_EQ(e.animator->GetCurrentStateName(), "FrontChest");
}

}  // namespace
}  // namespace rv
