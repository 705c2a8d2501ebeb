/*
 * Checks which enter and exit events trigger colliders send while balls, character controllers and
 * reparented colliders move through them or vanish inside them. A Recorder on an object logs its
 * events as text such as "enter Ball", and the tests compare that log after a number of steps.
 * Whole logs are compared where repeated events must show up, and single counts where other
 * entries may be present. Events come out of stepping the world, so each change is followed by
 * Ticks before the log is read.
 */
#include "PhysicsFixture.h"

namespace rv::physics_test {
namespace {

class TriggerTest : public PhysicsTest {
protected:
    // A static trigger zone 2 x 2 x 2 around `centre`, with a recorder.
    Recorder* Zone(const Vec3& centre, const std::string& name = "Zone") {
        GameObject* zone = StaticBox(name, centre, {2, 2, 2});
        zone->GetComponent<Collider>()->SetIsTrigger(true);
        return zone->AddComponent<Recorder>();
    }
    // A ball flying through without gravity along +X.
    GameObject* Flyer(const Vec3& from, float speed = 5) {
        GameObject* ball = Ball("Ball", from);
        Body(ball)->SetUseGravity(false);
        Body(ball)->SetVelocity({speed, 0, 0});
        return ball;
    }
};

// At 5 units a second a step of 0.02 s moves the ball by 0.1. After 30 steps it is at x = 0, in
// the middle of the zone, and after 70 at x = 4, well past the zone's end at 1. The exact logs
// also show that no event is repeated in between.
TEST_F(TriggerTest, BallThroughAZoneEntersAndExitsOnceOnBothSides) {
    Recorder* zone = Zone({0, 1, 0});
    GameObject* ball = Flyer({-3, 1, 0});
    auto* ballRecorder = ball->AddComponent<Recorder>();
    Ticks(30);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Ball"}));
    EXPECT_EQ(ballRecorder->events, (std::vector<std::string>{"enter Zone"}));
    Ticks(40);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballRecorder->events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_NEAR(Body(ball)->velocity().x, 5, 1e-4f);  // triggers never push
}

TEST_F(TriggerTest, BallAsleepInsideAZoneStaysInside) {
    Floor();
    Recorder* zone = Zone({0, 1, 0});
    // The zone spans y = 0 to 2, so the ball is inside from the start and still inside once it
    // rests on the floor at 0.2.
    GameObject* ball = Ball("Ball", {0, 0.5f, 0});
    Ticks(20);
    ASSERT_EQ(zone->events, (std::vector<std::string>{"enter Ball"}));
    // Waits for the body to fall asleep by itself; the limit keeps a body that never sleeps from
    // hanging the test.
    for (int i = 0; i < 400 && !Body(ball)->IsSleeping(); ++i) {
        Ticks(1);
    }
    ASSERT_TRUE(Body(ball)->IsSleeping());
    // A sleeping body must not count as gone: these steps may add neither an exit nor a second
    // enter.
    Ticks(100);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Ball"}));
    Body(ball)->SetVelocity({5, 0, 0});  // woken, it rolls out
    Ticks(60);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
}

// The ways in which the ball is taken out of the zone without moving. DisableBody switches off the
// Rigidbody and leaves the collider's own switch alone.
enum class Leave { Deactivate, DisableCollider, Destroy, DisableBody };

class TriggerLeaveTest : public TriggerTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(TriggerLeaveTest, ColliderLeavingTheWorldInsideAZoneExitsOnce) {
    Recorder* zone = Zone({0, 1, 0});
    GameObject* ball = Ball("Ball", {0, 1, 0});
    // Without gravity the ball hovers at the zone's centre, so an exit can come only from the way
    // of leaving under test.
    Body(ball)->SetUseGravity(false);
    Ticks(2);
    ASSERT_EQ(zone->events, (std::vector<std::string>{"enter Ball"}));
    switch (GetParam()) {
        case Leave::Deactivate:
            ball->SetActive(false);
            break;
        case Leave::DisableCollider:
            ball->GetComponent<Collider>()->SetEnabled(false);
            break;
        case Leave::Destroy:
            Destroy(ball);
            break;
        case Leave::DisableBody:
            Body(ball)->SetEnabled(false);
            break;
    }
    Ticks(3);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Ball", "exit Ball"}));
    // A destroyed ball cannot come back, and its pointer must not be used any more.
    if (GetParam() == Leave::Destroy) {
        return;
    }
    // Back in the world inside the zone: a fresh entry.
    ball->SetActive(true);
    // The ways of leaving are undone together, whichever was used; for the others this sets what
    // already holds.
    ball->GetComponent<Collider>()->SetEnabled(true);
    Body(ball)->SetEnabled(true);
    Ticks(2);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Ball", "exit Ball", "enter Ball"}));
}

// The last argument names each case after its way of leaving, so a failure shows which one broke.
// GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(Ways, TriggerLeaveTest,
                         ::testing::Values(Leave::Deactivate, Leave::DisableCollider,
                                           Leave::Destroy, Leave::DisableBody),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Leave::Deactivate:
                                     return "Deactivate";
                                 case Leave::DisableCollider:
                                     return "DisableCollider";
                                 case Leave::Destroy:
                                     return "Destroy";
                                 case Leave::DisableBody:
                                     return "DisableBody";
                             }
                             // The switch covers each enumerator, but the lambda still has to
                             // return something for a value outside them.
                             return "Unknown";
                         });

TEST_F(TriggerTest, StaticZoneCatchesAMovingCharacterController) {
    Floor();
    Recorder* zone = Zone({3, 1, 0});
    GameObject* player = world.Create("Player");
    player->transform()->SetPosition({0, 1.1f, 0});
    player->AddComponent<CharacterController>();
    Ticks(1);
    for (int i = 0; i < 30; ++i) {
        // Thirty moves of 0.1 bring the player from x = 0 to the zone's centre at 3; the zone
        // begins at 2. The downward part keeps the controller on the floor.
        player->GetComponent<CharacterController>()->Move({0.1f, -0.1f, 0});
        Ticks(1);
    }
    EXPECT_EQ(zone->Count("enter Player"), 1);
}

// The trigger box hangs on the player and surrounds the controller's capsule from the first step,
// yet the capsule must not be reported to it.
TEST_F(TriggerTest, ChildTriggerOfAControllerSeesBallsButNotItsOwnCapsule) {
    Floor();
    GameObject* player = world.Create("Player");
    player->transform()->SetPosition({0, 1.1f, 0});
    player->AddComponent<CharacterController>();
    GameObject* pickup = world.Create("Pickup", player->transform());
    auto* box = pickup->AddComponent<BoxCollider>();
    // The box reaches 1.5 ahead of the player and, at the start, down to y = 0.1. That clears the
    // floor but is low enough for the ball, whose top is at 0.4.
    box->SetSize({3, 2, 3});
    box->SetIsTrigger(true);
    auto* rec = pickup->AddComponent<Recorder>();
    GameObject* ball = Ball("Ball", {4, 0.2f, 0});
    Ticks(5);
    // The ball's near side is at 3.8 and the box ends at 1.5, so nothing may be logged yet. Once
    // the player has walked to x = 3, the box reaches 4.5 and covers the ball.
    ASSERT_TRUE(rec->events.empty());
    // The ball may be asleep by now; the moving trigger still finds it.
    for (int i = 0; i < 30; ++i) {
        player->GetComponent<CharacterController>()->Move({0.1f, -0.1f, 0});
        Ticks(1);
    }
    EXPECT_EQ(rec->Count("enter Ball"), 1);
    EXPECT_EQ(rec->Count("enter Player"), 0);
    (void)ball;
}

TEST_F(TriggerTest, TwoStaticCollidersNeverReportEachOther) {
    Recorder* zone = Zone({0, 1, 0});
    // The pillar stands right through the zone, but neither has a body or a controller, so no
    // event may come.
    StaticBox("Pillar", {0, 1, 0}, {0.5f, 3, 0.5f});
    Ticks(5);
    EXPECT_TRUE(zone->events.empty());
}

// A static collider is reported once it comes under a body or a controller,
// by a move in the hierarchy or a controller added above it, and is static
// again once moved out.
TEST_F(TriggerTest, CollidersMovedUnderABodyOrAControllerAreNoLongerStatic) {
    Recorder* zone = Zone({0, 1, 0});
    GameObject* pillar = StaticBox("Pillar", {0, 1, 0}, {0.5f, 3, 0.5f});
    GameObject* carrier = world.Create("Carrier");
    carrier->transform()->SetPosition({0, 1, 0});
    // The carrier has no collider of its own, so the log stays empty until the pillar comes under
    // it.
    carrier->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Ticks(3);
    ASSERT_TRUE(zone->events.empty());

    pillar->transform()->SetParent(carrier->transform());
    Ticks(2);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Pillar"}));
    pillar->transform()->SetParent(nullptr);
    Ticks(2);
    EXPECT_EQ(zone->events, (std::vector<std::string>{"enter Pillar", "exit Pillar"}));

    GameObject* holder = world.Create("Holder");
    // The holder's origin is 3 below the zone's underside, away from the post that stands in the
    // zone.
    holder->transform()->SetPosition({0, -3, 0});
    GameObject* post = StaticBox("Post", {0, 1, 0}, {0.5f, 3, 0.5f});
    post->transform()->SetParent(holder->transform());
    Ticks(3);
    // Being under a plain parent changes nothing: the post is still static. The log already holds
    // the pillar's events, so the post is counted by name.
    EXPECT_EQ(zone->Count("enter Post"), 0);
    holder->AddComponent<CharacterController>();
    Ticks(2);
    EXPECT_EQ(zone->Count("enter Post"), 1);
}

// Two balls fly the same way side by side through one zone, and only the first is on the ignored
// layer. The second shows that the zone itself does report.
TEST_F(TriggerTest, LayerMatrixSilencesTriggerPairs) {
    Physics::IgnoreLayerCollision(11, 12);
    Recorder* zone = Zone({0, 1, 0});
    zone->gameObject()->SetLayer(12);
    GameObject* ball = Flyer({-3, 1, 0});
    ball->SetLayer(11);
    GameObject* other = Flyer({-3, 1, 3});
    // Flyer calls its balls "Ball", and the log goes by name, so the second needs its own.
    other->SetName("Other");
    // The zone is 2 deep and ends at z = 1; five times that reaches z = 5 and takes in the second
    // ball.
    zone->gameObject()->transform()->SetLocalScale({1, 1, 5});  // reaches z = 3 too
    Ticks(30);
    EXPECT_EQ(zone->Count("enter Ball"), 0);
    EXPECT_EQ(zone->Count("enter Other"), 1);
}

}  // namespace
}  // namespace rv::physics_test
