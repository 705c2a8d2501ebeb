/*
 * Checks how a ball reacts to flight, contacts, trigger zones and its own explosion, and what each
 * of these does to enemies, player and score. A few tests run a real throw through the physics.
 * The others start a match with Play and then call OnCollisionEnter or OnTriggerEnter directly
 * with hand-made contacts, so speed, body part and timing are exact. The results are read from the
 * ball, from the enemies' energy and from the counters on the shared match control. Waiting is
 * counted in frames of 1/64 s, so the step counts decide whether a cooldown has run out.
 */
#include "MatchFixture.h"

#include "match/SceneNames.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"

namespace rv::match_test {
namespace {

class RaraveduBallTest : public MatchTest {
protected:
    // A contact as the physics would report it to the ball.
    static Collision Contact(GameObject* struck, float speed, const Vec3& at = Vec3(0)) {
        Collision c;
        c.gameObject = struck;
        c.transform = struck->transform();
        c.relativeVelocity = {0, 0, -speed};
        ContactPoint p;
        p.point = at;
        c.contacts.push_back(p);
        return c;
    }
    // Searches only children that carry a Rigidbody and returns the first with this name, or null
    // if there is none. Contact dereferences the result, so a name used here must exist in the
    // enemy's ragdoll.
    static GameObject* Part(RaraveduIA* enemy, const char* name) {
        for (Rigidbody* rb : enemy->gameObject()->GetComponentsInChildren<Rigidbody>()) {
            if (rb->gameObject()->name() == name) {
                return rb->gameObject();
            }
        }
        return nullptr;
    }
    // A launched ball moving fast, as a throw leaves it.
    void Launch(RaraveduBall* b) {
        // Launch comes first because it starts a new flight in which the next contact counts as
        // the first. Gravity and speed are then set by hand, without the hold and wind-up of a
        // real throw.
        b->Launch();
        Body(b)->SetUseGravity(false);
        Body(b)->SetVelocity({0, 0, 20});
    }
    // The zone has a tag but no collider. Callers add a SphereCollider and pass it to
    // OnTriggerEnter themselves, so no physical overlap is needed.
    GameObject* Zone(const char* tag) {
        GameObject* z = world.Create(tag);
        z->SetTag(tag);
        return z;
    }
};

TEST_F(RaraveduBallTest, AThrowFliesStraightUntilItsFirstContactThenFalls) {
    Play(Scenario(0));
    // A tall wall 8 m ahead of the player.
    GameObject* wall = world.Create("Wall");
    wall->transform()->SetPosition({0, 4, 8});
    wall->AddComponent<BoxCollider>()->SetSize({20, 8, 1});
    Hold(balls[0]);
    world.Pointer({270, 620});  // a little above the middle: slightly upward
    control->ShootBall();
    // 14 frames are about 0.22 s, just over the 0.2 s wind-up, so the ball has left the hand but
    // is still short of the wall.
    world.Step(14);  // past the wind-up
    ASSERT_FALSE(control->currentBall);
    const Vec3 v0 = Body(balls[0])->velocity();
    // Four frames are 1/16 s. Ordinary gravity would change the velocity by about 0.6 m/s in that
    // time, far above the 0.001 allowed below.
    world.Step(4);
    EXPECT_LT(math::Distance(Body(balls[0])->velocity(), v0), 1e-3f);  // no gravity in flight
    EXPECT_FALSE(Body(balls[0])->useGravity());
    EXPECT_FALSE(balls[0]->firstHit);
    world.Step(30);  // it has met the wall
    EXPECT_TRUE(balls[0]->firstHit);
    EXPECT_EQ(balls[0]->firstHitObject.Get(), wall);
    EXPECT_TRUE(Body(balls[0])->useGravity());
    // The height is taken after the contact, so the drop measured over the next 40 frames (0.625
    // s) comes from the gravity that the contact switched on.
    const float y = balls[0]->transform()->position().y;
    world.Step(40);
    EXPECT_LT(balls[0]->transform()->position().y, y - 0.3f);
}

TEST_F(RaraveduBallTest, AThrowAtAnEnemyBodyHurtsItAndEnoughThrowsKnockItOut) {
    MatchSetup s = Scenario(1, 4);
    s.enemyAt = {{0, 0, 7}};
    Play(s);
    world.Step(20);  // the camera settles into its walking pitch
    RaraveduIA* enemy = enemies[0];
    // The offset from the pelvis moves the aim up and slightly to one side, onto the chest. It is
    // projected to the screen once, so each throw in the loop uses the same point.
    const Vec3 chest = enemy->pelvis->position() + Vec3(-0.2f, 0.55f, 0);
    const Vec3 screen = Camera::Main()->WorldToScreenPoint(chest);
    // An enemy starts with 4 energy and an ordinary hit costs 1, so four balls are enough. The
    // loop stops early if the enemy is knocked out sooner, since no further energy loss could then
    // be expected.
    for (int i = 0; i < 4 && !enemy->dead(); ++i) {
        const float before = enemy->energy;
        Hold(balls[i]);
        world.Pointer({screen.x, screen.y});
        control->ShootBall();
        world.StepSeconds(0.7f);
        EXPECT_LT(enemy->energy, before) << "throw " << i;
        // Together with the 0.7 s above this leaves 1.2 s between throws, well beyond the enemy's
        // 0.2 s hit cooldown.
        world.StepSeconds(0.5f);
    }
    EXPECT_TRUE(enemy->dead());
    EXPECT_EQ(control->deadEnemies, 1);
    EXPECT_EQ(control->mode, Raravedu::Mode::finished);
}

TEST_F(RaraveduBallTest, OnlyTheFirstContactAfterALaunchCanBeAHeadShot) {
    // Two enemies are needed: with one, the first head shot would already finish the match.
    Play(Scenario(2));
    RaraveduBall* ball = balls[0];
    Launch(ball);
    ball->OnCollisionEnter(Contact(Part(enemies[0], "Head"), 10));
    EXPECT_TRUE(enemies[0]->dead());
    EXPECT_EQ(control->totalHeadShots, 1);
    EXPECT_EQ(control->deadEnemies, 1);

    // Launching again makes the next contact a first contact. The floor uses it up, so the head
    // contact that follows is only an ordinary hit.
    Launch(ball);
    ball->OnCollisionEnter(Contact(world.scene().Find("Floor"), 10));
    world.Step(20);
    ball->OnCollisionEnter(Contact(Part(enemies[1], "Head"), 10));
    EXPECT_FALSE(enemies[1]->dead());
    EXPECT_EQ(control->totalHeadShots, 1);
    EXPECT_FLOAT_EQ(enemies[1]->energy, 3);  // an ordinary hit of power 1
}

TEST_F(RaraveduBallTest, EveryContactWithAnotherEnemyDamagesButNotItsOwnThrower) {
    Play(Scenario(2));
    RaraveduBall* ball = balls[0];
    RaraveduIA* thrower = enemies[0];
    ball->ShootByIA({0, 0, 10}, 1);
    // shotBy identifies the thrower. The contact with its hips below has enough speed to hurt, yet
    // its energy must stay at 4.
    ball->shotBy = thrower;
    // The floor takes the first contact, so the damage further down shows that later contacts
    // count as well.
    ball->OnCollisionEnter(Contact(world.scene().Find("Floor"), 10));
    ball->OnCollisionEnter(Contact(Part(thrower, "Hips"), 12));
    EXPECT_FLOAT_EQ(thrower->energy, 4);
    ball->OnCollisionEnter(Contact(Part(enemies[1], "Hips"), 12));
    EXPECT_FLOAT_EQ(enemies[1]->energy, 3);
    // Soft contacts and repeats inside the enemy's 0.2 s cooldown do nothing.
    ball->OnCollisionEnter(Contact(Part(enemies[1], "Chest"), 12));
    EXPECT_FLOAT_EQ(enemies[1]->energy, 3);
    // 16 frames are 0.25 s, so the cooldown is over and the contact at speed 2 fails only because
    // it is soft. The contact at speed 12 straight after it does count, which shows that a soft
    // contact starts no cooldown.
    world.Step(16);
    ball->OnCollisionEnter(Contact(Part(enemies[1], "Chest"), 2));
    EXPECT_FLOAT_EQ(enemies[1]->energy, 3);
    ball->OnCollisionEnter(Contact(Part(enemies[1], "Chest"), 12));
    EXPECT_FLOAT_EQ(enemies[1]->energy, 2);
}

TEST_F(RaraveduBallTest, ThePlayerIsHurtOnlyByAnEnemyThrowWithinASecondOfRelease) {
    Play(Scenario(1));
    RaraveduBall* ball = balls[0];
    GameObject* playerObject = player->gameObject();
    ball->OnCollisionEnter(Contact(playerObject, 10));  // a ball nobody threw
    EXPECT_FLOAT_EQ(control->playerEnergy, 3);

    // Both a thrower and a recent release are needed for the player to be hurt. The contact above
    // had neither and left the energy at 3.
    ball->shotBy = enemies[0];
    ball->ShootByIA({0, 0, -5}, 2);
    world.Step(32);  // half a second after release
    ball->OnCollisionEnter(Contact(playerObject, 10));
    EXPECT_FLOAT_EQ(control->playerEnergy, 2);

    // 32 + 48 frames are 80/64 = 1.25 s. The previous hit is 0.75 s old by now, so it is the
    // cleared shotBy and not a cooldown that protects the player.
    world.Step(48);  // 1.25 s after release
    EXPECT_FALSE(ball->shotBy);
    ball->OnCollisionEnter(Contact(playerObject, 10));
    EXPECT_FLOAT_EQ(control->playerEnergy, 2);
}

TEST_F(RaraveduBallTest, AnEnemyThrowLeavesWithItsColliderOffForAFrameAndATick) {
    Play(Scenario(1));
    RaraveduBall* ball = balls[0];
    ball->PickedByIA();
    EXPECT_EQ(ball->gameObject()->layer(), layers::kEnemy);
    EXPECT_FALSE(ball->col->enabled());
    EXPECT_FALSE(ball->isAvailable);
    ball->ShootByIA({0, 0, 3}, 2);
    // The layer changes at the moment of release, while the collider is still off and comes back
    // only within the next three frames.
    EXPECT_EQ(ball->gameObject()->layer(), layers::kFreeBall);
    EXPECT_FALSE(ball->col->enabled());
    world.Step(3);
    EXPECT_TRUE(ball->col->enabled());
    EXPECT_TRUE(Body(ball)->useGravity());
    ball->DropByIA();
    EXPECT_TRUE(ball->isAvailable);
    EXPECT_FALSE(ball->shotBy);
}

TEST_F(RaraveduBallTest, AnExplosiveBallIsCountedOutOnceAndGoneAFrameLater) {
    // With two balls, counting one out leaves another, so the match is not lost in the middle of
    // the test.
    MatchSetup s = Scenario(1, 2);
    Play(s);
    RaraveduBall* bomb = balls[0];
    bomb->specialBall = 1;
    // Setting specialBall alone changes nothing yet; BallUpdate applies the kind. The assertion
    // below stops the test if that kind does not explode.
    bomb->BallUpdate();
    ASSERT_TRUE(bomb->explosive);
    // It flew into an out zone before touching anything: counted there.
    Launch(bomb);
    bomb->OnTriggerEnter(Zone("Out")->AddComponent<SphereCollider>());
    EXPECT_EQ(control->ballsOut, 1);
    // This first contact sets off the explosion, but the ball stays active until the frame has
    // run. The blast would count the ball out too, so ballsOut staying at 1 shows that ballOut
    // prevents a second count.
    bomb->OnCollisionEnter(Contact(world.scene().Find("Floor"), 10));
    EXPECT_TRUE(bomb->gameObject()->activeSelf());
    world.Step();  // explodes at the end of this frame
    EXPECT_TRUE(Body(bomb)->isKinematic());
    EXPECT_TRUE(bomb->ballOut);
    EXPECT_EQ(control->ballsOut, 1);  // not counted a second time
    EXPECT_TRUE(bomb->gameObject()->activeSelf());
    world.Step();
    EXPECT_FALSE(bomb->gameObject()->activeSelf());
}

TEST_F(RaraveduBallTest, AnExplosionHurtsEnemiesInReachAndCountsTheBallOut) {
    MatchSetup s = Scenario(2, 2);
    s.enemyAt = {{2, 0, 0}, {20, 0, 0}};
    s.ballAt = {{0, 0.25f, 0}, {-8, 0.25f, -8}};
    Play(s);
    RaraveduBall* bomb = balls[0];
    // Finds the ball placed at the origin by its position, so the test does not rely on the order
    // of the list. The other ball is about 11 m away, far outside the 1 m limit.
    for (RaraveduBall* b : balls) {
        if (math::Distance(b->transform()->position(), {0, 0.25f, 0}) < 1) {
            bomb = b;
        }
    }
    bomb->specialBall = 1;
    bomb->BallUpdate();
    Launch(bomb);
    bomb->OnCollisionEnter(Contact(world.scene().Find("Floor"), 10));
    world.Step(2);
    // The first enemy stands 2 m away with several parts in reach. Its energy goes from 4 to 3 and
    // not lower, so the parts do not add up.
    EXPECT_FLOAT_EQ(enemies[0]->energy, 3);  // head, hips and hands: one point per blast
    EXPECT_TRUE(enemies[0]->explosionEffect);
    EXPECT_FLOAT_EQ(enemies[1]->energy, 4);  // out of reach
    EXPECT_EQ(control->ballsOut, 1);
    EXPECT_FLOAT_EQ(control->playerEnergy, 3);  // the player's own blast
}

TEST_F(RaraveduBallTest, WaterSlowsTheBallAndItIsCountedOutOnlyOnce) {
    Play(Scenario(0, 2));
    RaraveduBall* ball = balls[0];
    // Water brakes the ball and also counts it out. The Out zone below must then add nothing, and
    // with one of two balls left the match stays in play.
    ball->OnTriggerEnter(Zone("Water")->AddComponent<SphereCollider>());
    EXPECT_FLOAT_EQ(Body(ball)->drag(), 5);
    EXPECT_FLOAT_EQ(Body(ball)->angularDrag(), 1);
    EXPECT_TRUE(ball->ballOut);
    EXPECT_EQ(control->ballsOut, 1);
    ball->OnTriggerEnter(Zone("Out")->AddComponent<SphereCollider>());
    ball->OnTriggerEnter(Zone("Untagged")->AddComponent<SphereCollider>());
    EXPECT_EQ(control->ballsOut, 1);
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
}

TEST_F(RaraveduBallTest, AFixedKindKeepsItsOwnLookAndMassButHitsWithTheChosenPower) {
    Balls list = TestBalls();
    // Entry 0 is the player's chosen kind and gets an unusual hit power, entry 1 is the fixed kind
    // and gets an unusual mass. The asserts can thus tell which entry each value came from.
    list.balls[0].hitPower = 0.5f;
    list.balls[1].mass = 9;
    Balls::SetShared(list);
    Play(Scenario(0));
    RaraveduBall* ball = balls[0];
    ball->specialBall = 1;
    ball->BallUpdate();
    EXPECT_EQ(ball->typeNum, 1);
    EXPECT_FLOAT_EQ(Body(ball)->mass(), 9);
    EXPECT_TRUE(ball->ballsModels[1]->activeSelf());
    EXPECT_FALSE(ball->ballsModels[0]->activeSelf());
    EXPECT_FLOAT_EQ(GameManager::ballHitPower, 0.5f);
    EXPECT_FALSE(GameManager::ballExplosive);
}

TEST_F(RaraveduBallTest, AChosenKindOutsideTheListFallsBackToTheFirst) {
    Play(Scenario(0));
    // Index 7 lies beyond the end of the list, so BallUpdate must use entry 0 rather than read
    // past it.
    GameManager::ballOption = 7;
    balls[0]->BallUpdate();
    EXPECT_EQ(balls[0]->typeNum, 0);
}

}  // namespace
}  // namespace rv::match_test
