/*
 * Drives the enemy through a live EnemyWorld arena: each test fills a scene, advances it by
 * physics ticks, frames or seconds, then reads the enemy's public fields to see what it decided.
 * The TestEnemy pointers are filled inside the Build callback, so nothing may be read through them
 * before Build runs. Most tests turn useTarget off there and call GoTarget themselves, so that
 * they choose when a walk begins. The camera is a control too: turned away from the enemy's face
 * it prevents a throw, which lets a test keep a ball in the hand.
 */
#include "EnemyWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace rv {
namespace {

using test::EnemyWorld;
using test::LogCount;
using test::TestEnemy;
using Action = RaraveduIA::Action;

// Accepts float error on both sides of a whole number: 2.99995 passes, while 2.98, one tick short
// of 3, does not.
bool IsWhole(float v) {
    return std::fabs(v - std::round(v)) < 1e-4f;
}

// An enemy at rest with a ball already in its hand (picked up on its first tick).
TestEnemy HoldingEnemy(EnemyWorld& w, RaraveduBall*& ball, const Vec3& at = {0, 0, 12}) {
    // Holds only raw pointers into the scene, so the copy returned below is good for as long as
    // `w` lives.
    TestEnemy e;
    w.Build([&] {
        e = w.Enemy(at);
        e.ia->useTarget = false;
        // The ball starts about 0.7 to the side of the enemy, inside the sensor's radius of 1.5,
        // and its height equals its radius, so it rests on the floor from the start.
        ball = w.Ball(at + Vec3(0.5f, 0.22f, 0.5f));
    });
    return e;
}

// Both points are 25 from the player, so either one is acceptable to a search.
TEST(RaraveduIA, IdleTimerWithTheDefaultsStartsTargetSearchesAndNeverRuns) {
    EnemyWorld w;
    TestEnemy e;
    w.Build([&] {
        w.Target({-15, 0, 20});
        w.Target({15, 0, 20});
        e = w.Enemy({0, 0, 12});
    });
    w.Step();
    // The lower bound leaves 0.05 for the countdown that the step above has already taken off.
    ASSERT_GE(e.ia->timeRun, 1.5f - 0.05f);
    ASSERT_LE(e.ia->timeRun, 5.0f);
    const float firstIdle = e.ia->timeRun;

    float previous = e.ia->timeRun;
    // Negative means no search seen yet; the guard in the loop then keeps only the first one.
    float firstSearchAt = -1;
    std::set<int> reloads;
    bool arrived = false;
    for (int tick = 0; tick < 1500; ++tick) {  // 30 s
        w.Ticks(1);
        ASSERT_NE(e.ia->action, Action::run);
        if (e.ia->action == Action::target && firstSearchAt < 0) {
            firstSearchAt = static_cast<float>(tick) * Time::kDefaultFixedDeltaTime;
        }
        // The countdown only lowers the timer, so a jump of more than half a second has to be a
        // reload.
        if (e.ia->timeRun > previous + 0.5f) {
            // A new idle period: whole seconds, 1 to 4 after an idle timer, 2 to 4 after
            // SetIdle (which the same tick's countdown has already shortened by a step).
            const float t = e.ia->timeRun;
            // For example, 2.98 is not whole, but with the 0.02 step added back it is 3; a timer
            // read at exactly 3 is taken as it is.
            const float whole = IsWhole(t) ? t : t + Time::kDefaultFixedDeltaTime;
            ASSERT_TRUE(IsWhole(whole)) << t;
            reloads.insert(static_cast<int>(std::round(whole)));
        }
        // The target is empty until a search finds a point and stays set after the walk, so idle
        // with a target means that a walk has ended.
        if (e.ia->action == Action::idle && e.ia->target) {
            arrived = true;
        }
        previous = e.ia->timeRun;
    }
    ASSERT_GT(firstSearchAt, 0);
    // The first search starts when the fractional first idle period runs out.
    EXPECT_NEAR(firstSearchAt, firstIdle, 0.1f);
    EXPECT_TRUE(arrived);
    for (int r : reloads) {
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 4);
    }
}

// With useTarget off as well, the end of an idle period cannot lead to a walk. The loop stops on
// the tick the run begins, so the curve is read at its start.
TEST(RaraveduIA, RunsOnlyWhenJustStayIsOff) {
    EnemyWorld w;
    TestEnemy e;
    w.Build([&] {
        e = w.Enemy({0, 0, 12});
        e.ia->justStay = false;
        e.ia->useTarget = false;
    });
    bool ran = false;
    for (int i = 0; i < 1500 && !ran; ++i) {
        w.Ticks(1);
        ran = e.ia->action == Action::run;
    }
    ASSERT_TRUE(ran);
    EXPECT_GE(e.ia->curveRun, -20);
    EXPECT_LT(e.ia->curveRun, 20);
    // Root motion is read one tick after the run begins, not on the tick that changes the action.
    w.Ticks(1);
    EXPECT_TRUE(e.animator->applyRootMotion);
    // The run carries the character forward although the agent has no destination.
    const Vec3 start = e.character->transform()->position();
    w.Ticks(10);
    // The run may end within these ten ticks (0.2 s), so the distance is checked only if it is
    // still going.
    if (e.ia->action == Action::run) {
        EXPECT_GT(math::Distance(e.character->transform()->position(), start), 0.2f);
    }
}

TEST(RaraveduIA, TargetSearchSkipsPointsNearThePlayerAndUnreachablePoints) {
    EnemyWorld w;
    TestEnemy e;
    GameObject* far = nullptr;
    // A walled pen far from the player: its inside is cut off from the arena.
    w.Build([&] {
        w.Target({0, 0, 5});   // within 9 of the player
        // About 8.5 from the player, just under the limit of 9.
        w.Target({6, 0, -6});  // within 9
        // About 35 from the player, so it passes the distance rule and only the path check can
        // refuse it.
        w.Target({-25, 0, 25});
        // Each wall is 6 long and the four centre lines form a 6 by 6 square, so the corners
        // overlap and leave no gap for a path.
        w.Wall({-25, 1, 22}, {6, 2, 0.4f});
        w.Wall({-25, 1, 28}, {6, 2, 0.4f});
        w.Wall({-28, 1, 25}, {0.4f, 2, 6});
        w.Wall({-22, 1, 25}, {0.4f, 2, 6});
        far = w.Target({20, 0, 25});
        e = w.Enemy({10, 0, 14});
        e.ia->useTarget = false;
    });
    // Has to exist before the first search, since it counts only lines logged during its life. It
    // matches the text itself, so rewording that log message fails the test.
    LogCount notOk("CHOOSE ANOTHER :: PATH IS NOT OK!");
    // Repeated searches give the draw more chances to land on the penned point, which the log
    // count at the end depends on.
    for (int search = 0; search < 6; ++search) {
        // Without the return to idle, RunUntil would see the previous search's target action and
        // succeed before a single tick.
        e.ia->SetIdle();
        e.ia->GoTarget();
        ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 5));
        EXPECT_EQ(e.ia->target.Get(), far->transform());
        EXPECT_TRUE(e.agent->enabled());
        EXPECT_EQ(e.agent->pathStatus(), NavMeshPathStatus::PathComplete);
    }
    EXPECT_GT(notOk.count, 0);
}

TEST(RaraveduIA, TargetSearchKeepsDrawingWhileEveryPointIsNearThePlayer) {
    EnemyWorld w;
    TestEnemy e;
    // The points are 5 and about 5.7 from the player, both under 9, so no draw can be accepted.
    w.Build([&] {
        w.Target({0, 0, 5});
        w.Target({-4, 0, 4});
        e = w.Enemy({10, 0, 14});
        e.ia->useTarget = false;
    });
    e.ia->GoTarget();
    w.Seconds(3);
    EXPECT_EQ(e.ia->action, Action::idle);
    EXPECT_FALSE(e.ia->target);
    // Becoming dead ends the search without a target.
    e.ia->DieOut();
    // Gives the pending search time to go on; dead has to survive it, unlike won, which a
    // finishing search overwrites.
    w.Seconds(0.2f);
    EXPECT_EQ(e.ia->action, Action::dead);
}

TEST(RaraveduIA, WalksToTheTargetAndStopsWithinDistanceOk) {
    EnemyWorld w;
    TestEnemy e;
    GameObject* point = nullptr;
    w.Build([&] {
        point = w.Target({15, 0, 25});
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
    });
    // The enemy passes its own distanceOk to the agent, so the agent halts where the enemy counts
    // itself as arrived.
    EXPECT_FLOAT_EQ(e.agent->stoppingDistance, e.ia->distanceOk);
    e.ia->GoTarget();
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 1));
    bool walked = false;
    // The point is about 20 away, so the walk has to average roughly 1 per second to arrive in
    // time.
    ASSERT_TRUE(w.RunUntil(
        [&] {
            // Remembered across ticks because the speed may have fallen again by the time the
            // enemy is idle.
            walked = walked || e.ia->navVelo > 1;
            return e.ia->action == Action::idle;
        },
        20));
    EXPECT_TRUE(walked);
    EXPECT_LE(math::Distance(e.character->transform()->position(), point->transform()->position()),
              e.ia->distanceOk + 0.05f);
    EXPECT_GE(e.ia->runAnimVelo, 0.6f);
    EXPECT_LE(e.ia->runAnimVelo, 1.0f);
}

TEST(RaraveduIA, AStuckWalkStartsNewSearches) {
    EnemyWorld w;
    TestEnemy e;
    w.Build([&] {
        w.Target({15, 0, 25});
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
    });
    e.ia->GoTarget();
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 1));
    e.agent->isStopped = true;  // held in place: no progress
    w.Seconds(1);
    // Each stuck check restarts the walk; the clock is reset by the landing search.
    EXPECT_EQ(e.ia->action, Action::target);
    // A whole second has passed, so a clock that was never reset would read about 1.
    EXPECT_LT(e.ia->timeInPath, 0.7f);
}

// One row of the pick-up table: the flags are copied onto the ball before its creation runs,
// `picked` is the expected outcome, and `name` becomes the test's suffix.
struct PickUpCase {
    const char* name;
    float enemyZ;      // the player stands at z = 0, pelvis height
    float dropHeight;  // the ball's height above the floor when it appears in the sensor
    bool out;
    bool available;
    bool picked;
};

class PickUp : public ::testing::TestWithParam<PickUpCase> {};

TEST_P(PickUp, OnlyRestingAvailableBallsWhileThePlayerIsFarther) {
    const PickUpCase& c = GetParam();
    EnemyWorld w;
    TestEnemy e;
    RaraveduBall* ball = nullptr;
    w.Build([&] {
        e = w.Enemy({0, 0, c.enemyZ});
        e.ia->useTarget = false;
        // About 0.85 to the side of the enemy. With a drop height of 3 the ball starts above the
        // sensor, whose top is at 2, so it enters while moving and is still refused once it rests
        // there.
        ball = w.Ball({0.6f, 0.22f + c.dropHeight, c.enemyZ + 0.6f});
        ball->ballOut = c.out;
        ball->isAvailable = c.available;
    });
    w.camera->transform()->LookAt({0, 1, -20});  // face off screen: a picked ball stays held
    w.Seconds(2.5f);  // a dropped ball has landed and rests inside the sensor
    EXPECT_EQ(e.ia->hasBall, c.picked);
    if (c.picked) {
        // A held ball hangs from the hand, is kinematic so that physics does not pull it away, and
        // is marked unavailable.
        EXPECT_EQ(ball->transform()->parent(), e.ia->ballPos.Get());
        EXPECT_TRUE(ball->GetComponent<Rigidbody>()->isKinematic());
        EXPECT_EQ(ball->gameObject()->layer(), test::kEnemyLayer);
        EXPECT_FALSE(ball->isAvailable);
        EXPECT_EQ(e.ia->currentBallScript.Get(), ball);
    } else {
        EXPECT_EQ(ball->transform()->parent(), nullptr);
    }
}

// The first two rows differ only in distance and bracket the limit of 7: 7.3 picks up, 6.9 does
// not. The others stand at 12, so only their own condition can refuse the ball.
INSTANTIATE_TEST_SUITE_P(RaraveduIA, PickUp,
                         ::testing::Values(PickUpCase{"far_resting", 7.3f, 0, false, true, true},
                                           PickUpCase{"player_within_7", 6.9f, 0, false, true,
                                                      false},
                                           PickUpCase{"falling_in", 12, 3, false, true, false},
                                           PickUpCase{"out_of_play", 12, 0, true, true, false},
                                           PickUpCase{"not_available", 12, 0, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RaraveduIA, HoldsTheBallFacingThePlayerThenGoesBackToIdle) {
    EnemyWorld w;
    RaraveduBall* ball = nullptr;
    TestEnemy e = HoldingEnemy(w, ball, {6, 0, 12});
    w.camera->transform()->LookAt({0, 1, -20});  // face off screen: no throw
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->hasBall; }, 0.5f));
    EXPECT_EQ(e.ia->action, Action::withBall);
    // RunUntil stops on the tick the ball is taken, so the two-second hold has barely begun; 0.05
    // allows for about two ticks.
    EXPECT_NEAR(e.ia->extraTimer, 2, 0.05f);
    w.Seconds(1.5f);
    // Turning toward the player at the faster rate.
    const Vec3 toPlayer = math::Normalized(Vec3(-6, 0, -12));
    // Above 0.95 means within about 18 degrees. The starting yaw of 180 gives only about 0.89
    // here, so the enemy must really have turned.
    EXPECT_GT(glm::dot(e.character->transform()->forward(), toPlayer), 0.95f);
    // Brings the total to 2.2 s, just past the two-second hold.
    w.Seconds(0.7f);
    EXPECT_EQ(e.ia->action, Action::idle);
    EXPECT_TRUE(e.ia->hasBall);
    EXPECT_FALSE(e.ia->faceVisible);
}

// `arrange` changes the world after it is built, and `throws` says whether the enemy should still
// throw.
struct ThrowCase {
    const char* name;
    std::function<void(EnemyWorld&)> arrange;
    bool throws;
};

class Throw : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(Throw, NeedsPlayTheFaceOnScreenAndAClearLine) {
    EnemyWorld w;
    RaraveduBall* ball = nullptr;
    TestEnemy e = HoldingEnemy(w, ball);
    // Runs before the first tick, so the condition is in force before the ball is even picked up.
    GetParam().arrange(w);
    w.Seconds(1);
    // The action is read once, at 1 s, so the throw must be under way at that moment. The cast is
    // there because the enum has no printed form of its own.
    EXPECT_EQ(e.ia->action == Action::shoting, GetParam().throws) << static_cast<int>(e.ia->action);
    if (!GetParam().throws) {
        // Also catches a throw that had already finished by the time the action was read.
        EXPECT_TRUE(e.ia->hasBall);
    }
}

// Each row after the first breaks exactly one condition, so a failure points at the rule
// concerned.
INSTANTIATE_TEST_SUITE_P(RaraveduIA, Throw,
                         ::testing::Values(ThrowCase{"clear", [](EnemyWorld&) {}, true},
                                           ThrowCase{"face_off_screen",
                                                     [](EnemyWorld& w) {
                                                         w.camera->transform()->LookAt({0, 1, -20});
                                                     },
                                                     false},
                                           ThrowCase{"wall_in_the_line",
                                                     [](EnemyWorld& w) {
                                                         // Goes to the inner world's Build because
                                                         // EnemyWorld::Build would add a second floor, camera
                                                         // and player.
                                                         w.world.Build([&](Scene&) {
                                                             // Halfway between the player at 0 and the enemy at
                                                             // 12, spanning heights 0.7 to 1.3.
                                                             w.Wall({0, 1, 6}, {4, 0.6f, 0.4f});
                                                         });
                                                     },
                                                     false},
                                           ThrowCase{"not_in_play",
                                                     [](EnemyWorld& w) {
                                                         w.control->mode = Raravedu::Mode::intro;
                                                     },
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RaraveduIA, ObstacleHitIsRememberedAndAMissKeepsTheLastResult) {
    EnemyWorld w;
    GameObject* wall = nullptr;
    w.world.Build([&](Scene&) { wall = w.Wall({0, 1, 6}, {4, 0.6f, 0.4f}); });
    RaraveduBall* ball = nullptr;
    TestEnemy e = HoldingEnemy(w, ball);
    w.Seconds(0.5f);
    EXPECT_FALSE(e.ia->lineClear);
    EXPECT_EQ(e.ia->lineObstacle.Get(), wall->transform());
    // The wall goes and the enemy stops seeing the player's layer: the line
    // meets nothing and the last result stays.
    w.world.scene().Destroy(wall);
    // Keeps scenery only; with the player's layer still in the mask, the line would meet the
    // player and be clear.
    e.ia->visionMask = 1u << 0;
    w.Seconds(0.6f);
    EXPECT_FALSE(e.ia->lineClear);
    EXPECT_TRUE(e.ia->hasBall);
}

TEST(RaraveduIA, DoesNotThrowWhileWalkingToATargetButAfterArriving) {
    EnemyWorld w;
    RaraveduBall* ball = nullptr;
    TestEnemy e;
    w.Build([&] {
        w.Target({4, 0, 24});  // still in the camera's view on arrival
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
        ball = w.Ball({0.5f, 0.22f, 12.5f});
    });
    // Keeps the enemy from throwing before the walk starts.
    w.camera->transform()->LookAt({0, 1, -20});
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->hasBall; }, 0.5f));
    // Outlasts the two-second hold, so the enemy is idle with the ball in hand when the search is
    // asked for.
    w.Seconds(2.2f);
    ASSERT_EQ(e.ia->action, Action::idle);
    e.ia->GoTarget();
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 1));
    w.camera->transform()->LookAt({0, 1, 10});  // the face is on screen again
    bool threw = false;
    ASSERT_TRUE(w.RunUntil(
        [&] {
            // Checked on every tick, so even a brief throw during the walk is caught.
            threw = threw || e.ia->action == Action::shoting;
            return e.ia->action != Action::target;
        },
        15));
    EXPECT_FALSE(threw);
    EXPECT_EQ(e.ia->action, Action::idle);
    EXPECT_TRUE(w.RunUntil([&] { return e.ia->action == Action::shoting; }, 0.5f));
}

TEST(RaraveduIA, TheReleaseFrameThrowsTheBallAtThePlayer) {
    EnemyWorld w;
    RaraveduBall* ball = nullptr;
    TestEnemy e = HoldingEnemy(w, ball);
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::shoting; }, 1));
    // The ball is credited to its thrower when the throw starts, before it leaves the hand.
    EXPECT_EQ(ball->shotBy.Get(), e.ia);
    const float energyBefore = w.control->playerEnergy;
    ASSERT_TRUE(w.RunUntil([&] { return !e.ia->hasBall; }, 1.5f));
    EXPECT_EQ(ball->transform()->parent(), nullptr);
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    EXPECT_FALSE(rb->isKinematic());
    // The enemy stands at z = 12 and the player at 0, so a throw at the player has negative z.
    EXPECT_LT(rb->velocity().z, -10);  // toward the player, faster for a farther one
    EXPECT_TRUE(w.RunUntil([&] { return w.control->playerEnergy < energyBefore; }, 1));
    w.Seconds(2.5f);
    EXPECT_EQ(e.ia->action, Action::idle);
}

TEST(RaraveduIA, TheReleaseFrameThrowsTheLastBallEvenAfterADrop) {
    EnemyWorld w;
    RaraveduBall* ball = nullptr;
    TestEnemy e = HoldingEnemy(w, ball);
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::shoting; }, 1));
    // Dropping clears hasBall and puts the ball back on the free layer, but the enemy can still
    // throw it through its last ball reference.
    e.ia->DropBall();
    EXPECT_FALSE(e.ia->hasBall);
    EXPECT_EQ(ball->gameObject()->layer(), test::kFreeBallLayer);
    w.Step();
    // The throw clip reaches its release frame regardless.
    e.character->SendMessage("ShootReal");
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    // Read before any further tick, so the release itself must set this mode; the speed is read
    // one tick later.
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::Continuous);
    w.Ticks(1);
    EXPECT_LT(rb->velocity().z, -10);
}

TEST(RaraveduIA, FootfallsPlayOneOfTheStepSounds) {
    EnemyWorld w;
    TestEnemy e;
    w.Build([&] {
        w.Target({15, 0, 25});
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
    });
    // Two separate silent clips, so comparing pointers shows which one was chosen.
    const auto a = std::make_shared<AudioClip>("a", 1, std::vector<float>(64, 0.0f), 44100);
    const auto b = std::make_shared<AudioClip>("b", 1, std::vector<float>(64, 0.0f), 44100);
    e.steps->stepsSound = {a, b};
    auto* source = e.character->GetComponent<AudioSource>();
    e.ia->GoTarget();
    // The source starts without a clip, so the first one to appear comes from a footfall.
    ASSERT_TRUE(w.RunUntil([&] { return source->clip != nullptr; }, 3));
    EXPECT_TRUE(source->clip == a || source->clip == b);
}

TEST(RaraveduIA, NearPlayerStartsASearchUnlessDeadOrWon) {
    EnemyWorld w;
    TestEnemy e;
    w.Build([&] {
        w.Target({15, 0, 25});
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
    });
    e.ia->PlayerLose();
    e.ia->NearPlayer();
    // The same wait is enough for a search to succeed after the revival below, so staying in won
    // shows that the call was ignored.
    w.Seconds(0.5f);
    EXPECT_EQ(e.ia->action, Action::won);
    e.ia->PlayerRevived();
    e.ia->NearPlayer();
    EXPECT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 0.5f));
}

TEST(RaraveduIA, PlayerLoseThenAFinishingSearchPutsTheEnemyBackInTarget) {
    EnemyWorld w;
    TestEnemy e;
    w.Build([&] {
        w.Target({15, 0, 25});
        e = w.Enemy({0, 0, 12});
        e.ia->useTarget = false;
    });
    w.Step();
    e.ia->GoTarget();
    // No tick passes after GoTarget, so the search is still pending when the enemy enters won and
    // later replaces that state.
    e.ia->PlayerLose();
    EXPECT_EQ(e.ia->action, Action::won);
    EXPECT_TRUE(e.animator->GetBool("Won"));
    const float frozen = e.ia->timeRun;
    ASSERT_TRUE(w.RunUntil([&] { return e.ia->action == Action::target; }, 0.5f));

    // Back in won, the idle timer stands still; a revive returns to idle with it.
    e.ia->PlayerLose();
    const float left = e.ia->timeRun;
    // A timer still counting would lose a full second here.
    w.Seconds(1);
    EXPECT_FLOAT_EQ(e.ia->timeRun, left);
    e.ia->PlayerRevived();
    EXPECT_EQ(e.ia->action, Action::idle);
    EXPECT_FALSE(e.animator->GetBool("Won"));
    // Reviving keeps the remaining idle time, whereas SetIdle would load a new period of 2 to 4
    // seconds.
    EXPECT_FLOAT_EQ(e.ia->timeRun, left);
    (void)frozen;
}

}  // namespace
}  // namespace rv
