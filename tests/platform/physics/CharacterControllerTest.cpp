/*
 * Drives a CharacterController against floors, walls, steps, ramps and balls, then checks where it
 * ended up and what it reported. A test builds its scene, sets the walker's step and runs ticks;
 * the walker calls Move once per tick while the recorder collects callbacks, and the checks read
 * both afterwards. Every step set here includes 0.12 down, because the downward motion has to come
 * from the walker itself.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace rv::physics_test {
namespace {

// Moves its controller by `step` every physics tick, as the player does.
class Walker : public Component {
public:
    void FixedUpdate() override {
        if (auto* cc = GetComponent<CharacterController>()) {
            flags = cc->Move(step);
        }
    }
    Vec3 step{0};
    // Holds the result of the latest Move only, since each tick overwrites it.
    uint8_t flags = 0;
};

class CharacterControllerTest : public PhysicsTest {
protected:
    // A 2 m capsule of radius 0.5 standing with its feet at `feet`.
    CharacterController* Player(const Vec3& feet = {0, 0.08f, 0}) {
        player = world.Create("Player");
        player->transform()->SetPosition(feet);
        auto* cc = player->AddComponent<CharacterController>();
        // Puts the transform's origin at the feet: the middle of the 2 m capsule sits 1 m above
        // it.
        cc->SetCenter({0, 1, 0});
        walker = player->AddComponent<Walker>();
        recorder = player->AddComponent<Recorder>();
        return cc;
    }
    [[nodiscard]] Vec3 Feet() const { return player->transform()->position(); }

    // A ramp rising along +X from x = 2 at `degrees`, as a triangle mesh.
    void Ramp(float degrees, float run) {
        // `run` is the horizontal length, so 30 degrees over a run of 6 rises about 3.46.
        const float rise = run * std::tan(degrees * math::kDeg2Rad);
        GameObject* ramp = world.Create("Ramp");
        ramp->AddComponent<MeshCollider>()->SetMesh(
            {{2, 0, -3}, {2, 0, 3}, {2 + run, rise, 3}, {2 + run, rise, -3}}, {0, 1, 2, 0, 2, 3});
    }

    GameObject* player = nullptr;
    Walker* walker = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(CharacterControllerTest, StandsGroundedOnTheFloorAndFallsWhenThereIsNone) {
    Floor();
    CharacterController* cc = Player();
    walker->step = {0, -0.12f, 0};
    Ticks(5);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(walker->flags & kCollisionBelow);
    EXPECT_NEAR(Feet().y, cc->skinWidth(), 0.01f);

    player->transform()->SetPosition({30, 5, 0});  // off the floor's edge
    Ticks(5);
    EXPECT_FALSE(cc->isGrounded());
    // Five moves of 0.12 take 5 down to 4.4. The tight tolerance holds only if Move adds no fall
    // of its own.
    EXPECT_NEAR(Feet().y, 5 - 5 * 0.12f, 1e-4f);
}

TEST_F(CharacterControllerTest, VelocityIsTheLastMoveOverThePhysicsStep) {
    Floor();
    CharacterController* cc = Player();
    walker->step = {0, -0.12f, 0.18f};
    Ticks(3);
    // A tick is 0.02 s, so 0.18 m per tick is 9 m/s.
    EXPECT_NEAR(cc->velocity().z, 9, 1e-3f);
    EXPECT_NEAR(cc->velocity().y, 0, 1e-3f);  // held up by the floor
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItWalksIntoAtAnAngle) {
    Floor();
    GameObject* wall = StaticBox("Wall", {2, 1, 0}, {1, 2, 40});
    CharacterController* cc = Player();
    walker->step = {0.1f, -0.12f, 0.1f};
    Ticks(40);
    // The wall's near face is at 2 - 0.5 = 1.5; the capsule stops a radius and a skin width short
    // of it. Along z, 40 ticks of 0.1 ask for 4 m.
    EXPECT_NEAR(Feet().x, 1.5f - cc->radius() - cc->skinWidth(), 0.02f);
    EXPECT_GT(Feet().z, 3.5f);  // kept going along the wall
    // Without this the loop below would pass with no wall hit to look at. The loop filters by
    // object because the recorder keeps every touch, whatever was touched.
    ASSERT_GT(recorder->Count("touch Wall"), 0);
    for (const ControllerColliderHit& h : recorder->touches) {
        if (h.gameObject == wall) {
            EXPECT_EQ(h.collider, wall->GetComponent<Collider>());
            EXPECT_EQ(h.controller, cc);
            EXPECT_NEAR(h.normal.x, -1, 1e-3f);
            EXPECT_GT(h.moveDirection.x, 0);
            break;
        }
    }
}

TEST_F(CharacterControllerTest, ClimbsAStepUpToItsStepOffsetAndNoHigher) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
        // The cases share one fixture, so the previous scene must go first. Player() then replaces
        // the pointers to the destroyed player and its components.
        TearDownScene();
        Floor();
        // Centred at half its height, the box rests on the floor and spans x = 2 to 6. The 4 m
        // walk therefore ends on top of it, not beyond it.
        StaticBox("Step", {4, c.height / 2, 0}, {4, c.height, 4});
        Player();
        walker->step = {0.1f, -0.12f, 0};
        Ticks(40);
        if (c.climbs) {
            EXPECT_GT(Feet().x, 2.5f) << c.height;
            EXPECT_NEAR(Feet().y, c.height + 0.08f, 0.02f) << c.height;
        } else {
            // The step's face is at x = 2, so a capsule of radius 0.5 must stop by 1.5. The next
            // check, at 1.4, shows that it did get there.
            EXPECT_LT(Feet().x, 2 - 0.5f + 1e-3f) << c.height;  // at the step's face
            EXPECT_GT(Feet().x, 2 - 0.5f - 0.1f) << c.height;
            EXPECT_NEAR(Feet().y, 0.08f, 0.02f) << c.height;
        }
    }
}

TEST_F(CharacterControllerTest, WalksUpAGentleSlopeAndIsBlockedByASteepOne) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{30, true}, Case{60, false}}) {
        TearDownScene();
        Floor();
        Ramp(c.degrees, 6);
        CharacterController* cc = Player();
        walker->step = {0.1f, -0.12f, 0};
        Ticks(60);
        if (c.climbs) {
            // The walk asks for 6 m, 4 of them past the ramp's foot, where a 30 degree slope is
            // about 2.3 high; 1.0 leaves room for slower climbing.
            EXPECT_GT(Feet().y, 1.0f) << c.degrees;
            EXPECT_TRUE(cc->isGrounded()) << c.degrees;
        } else {
            EXPECT_LT(Feet().y, 0.35f) << c.degrees;
            EXPECT_LT(Feet().x, 2.0f) << c.degrees;
        }
    }
}

TEST_F(CharacterControllerTest, RadiusChangesTakeEffectAtTheNextMove) {
    Floor();
    StaticBox("Wall", {3, 1, 0}, {1, 2, 10});
    CharacterController* cc = Player();
    walker->step = {0.1f, -0.12f, 0};
    Ticks(40);
    EXPECT_NEAR(Feet().x, 2.5f - 0.5f - 0.08f, 0.02f);

    cc->SetRadius(0.8f);  // now reaching into the wall: pushed back out
    Ticks(5);
    // The wider capsule may rest anywhere from 1.6 to 1.7: the skin gap need not be restored
    // exactly, but the next check forbids overlap with the wall.
    EXPECT_NEAR(Feet().x, 2.5f - 0.8f, 0.1f);
    EXPECT_LE(Feet().x, 2.5f - 0.8f + 1e-3f);

    cc->SetRadius(0.3f);
    Ticks(10);
    // From about 1.7 to 2.12 is roughly 0.4 m, well within the 1 m that ten ticks ask for.
    EXPECT_NEAR(Feet().x, 2.5f - 0.3f - 0.08f, 0.02f);
}

TEST_F(CharacterControllerTest, ReportsTouchedBodiesAndIgnoresWhatItCarries) {
    Floor();
    Player();
    // A ball carried in the hand, inside the capsule, and a pick-up trigger.
    GameObject* held = Ball("Held", {0, 1, 0.3f}, 0.2f);
    held->transform()->SetParent(player->transform());
    // Kinematic, so the simulation leaves it in place under the player instead of dropping it or
    // pushing it out of the capsule.
    Body(held)->SetIsKinematic(true);
    // In the way of the 4 m walk, so the capsule is bound to meet it.
    GameObject* loose = Ball("Loose", {3, 0.2f, 0}, 0.2f);
    walker->step = {0.1f, -0.12f, 0};
    Ticks(40);
    EXPECT_EQ(recorder->Count("touch Held"), 0);
    ASSERT_GE(recorder->Count("touch Loose"), 1);
    for (const ControllerColliderHit& h : recorder->touches) {
        if (h.gameObject == loose) {
            EXPECT_EQ(h.rigidbody, Body(loose));
            EXPECT_NEAR(h.point.y, 0.2f, 0.25f);
        }
    }
    EXPECT_NEAR(held->transform()->position().x, Feet().x, 1e-4f);
}

TEST_F(CharacterControllerTest, ThrownBallBouncesOffTheCapsuleAndReportsIt) {
    Floor();
    Player();
    GameObject* ball = Ball("Ball", {0, 1, -4}, 0.2f);
    auto* rec = ball->AddComponent<Recorder>();
    Rigidbody* rb = Body(ball);
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    // At 0.4 m per tick, 30 ticks cover 12 m from z = -4, far enough to end up beyond the player
    // if nothing stopped the ball.
    rb->SetVelocity({0, 0, 20});
    Ticks(30);
    EXPECT_EQ(rec->Count("hit Player"), 1);
    EXPECT_LT(ball->transform()->position().z, -0.5f);  // never went through
    EXPECT_EQ(recorder->Count("hit Ball"), 1);
}

}  // namespace
}  // namespace rv::physics_test
