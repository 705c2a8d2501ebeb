/*
 * Checks the player's sensors, movement and choice of body in the small match of MatchTest. Many
 * tests call OnTriggerEnter on a sensor by hand instead of moving bodies together, which fixes the
 * exact frame of a contact, so cooldowns can be measured by counting steps of 1/64 s. The results
 * are read from the match controller, the enemies and the player. Two tests go the whole way
 * instead, one through the physics and one through touches on the stick.
 */
#include "MatchFixture.h"

#include "match/PlayerBallTrigger.h"
#include "match/PlayerPushTrigger.h"
#include "match/RaraveduChar.h"
#include "platform/ik/BipedIK.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "progress/PrefKeys.h"

namespace rv::match_test {
namespace {

// Adds short ways to the two sensors below the player and to the colliders that the tests hand to
// them. The lookups need a loaded match, so call them after Play or Load.
class PlayerRaraveduTest : public MatchTest {
protected:
    PlayerBallTrigger* BallTrigger() {
        return player->gameObject()->GetComponentInChildren<PlayerBallTrigger>();
    }
    PlayerPushTrigger* PushTrigger() {
        return player->gameObject()->GetComponentInChildren<PlayerPushTrigger>();
    }
    static Collider* ColliderOf(RaraveduBall* b) { return b->GetComponent<Collider>(); }
    static Collider* HipsOf(RaraveduIA* e) { return e->pelvis->GetComponent<Collider>(); }
    float Radius() { return player->cc->radius(); }
};

// The throw starts a block of one second on picking up. In frames of 1/64 s the tries come at 20
// frames (0.31 s, refused) and 70 frames (1.09 s, accepted). The player's radius changes with
// holding and throwing and is normal again by 60 frames (0.94 s).
TEST_F(PlayerRaraveduTest, PickUpIsRefusedForALiveEnemyThrowAndForASecondAfterAThrow) {
    Play(Scenario(1, 2));
    RaraveduBall* live = balls[0];
    live->shotBy = enemies[0];
    BallTrigger()->OnTriggerEnter(ColliderOf(live));
    EXPECT_FALSE(control->currentBall);
    live->shotBy = nullptr;  // cleared a second after its release
    BallTrigger()->OnTriggerEnter(ColliderOf(live));
    EXPECT_EQ(control->currentBall.Get(), live->gameObject());
    EXPECT_FLOAT_EQ(Radius(), PlayerRaravedu::kHoldRadius);

    world.Pointer({270, 600});
    control->ShootBall();
    EXPECT_FLOAT_EQ(Radius(), PlayerRaravedu::kThrowRadius);
    world.Step(20);
    ASSERT_FALSE(control->currentBall);
    BallTrigger()->OnTriggerEnter(ColliderOf(balls[1]));
    EXPECT_FALSE(control->currentBall);  // within a second of the throw
    world.Step(40);                      // about 0.9 s after the throw
    EXPECT_FLOAT_EQ(Radius(), PlayerRaravedu::kNormalRadius);
    world.Step(10);
    BallTrigger()->OnTriggerEnter(ColliderOf(balls[1]));
    EXPECT_EQ(control->currentBall.Get(), balls[1]->gameObject());
}

TEST_F(PlayerRaraveduTest, WalkingOntoABallPicksItUpThroughThePhysics) {
    MatchSetup s = Scenario(0, 1);
    // In reach of the player, who starts at the origin. No sensor is called by hand here, so the
    // pick-up has to come from the physics ticks.
    s.ballAt = {{0, 0.25f, 0.7f}};
    Play(s);
    world.StepPhysicsTicks(5);
    EXPECT_EQ(control->currentBall.Get(), balls[0]->gameObject());
    EXPECT_TRUE(Body(balls[0])->isKinematic());
    EXPECT_EQ(balls[0]->transform()->parent(), player->ballPoint.Get());
}

// With no puppet to take it, a push that goes through writes one log line, so the lines count the
// accepted pushes. Steps of 32 frames are 0.5 s: the tries at 0 and 0.5 s are refused and the one
// at 1 s passes, so a refused try does not restart the wait.
TEST_F(PlayerRaraveduTest, APushWaitsOutItsCooldownAndStillHurtsWithoutAPuppet) {
    Play(Scenario(2));
    for (RaraveduIA* e : enemies) {
        e->puppet = nullptr;  // nothing under the pelvis takes the push
    }
    LogCounter noPuppet("<b> NO BRODCASTER!</b>");
    PushTrigger()->OnTriggerEnter(HipsOf(enemies[0]));
    PushTrigger()->OnTriggerEnter(HipsOf(enemies[1]));  // 0 s later: refused
    world.Step(32);
    EXPECT_EQ(noPuppet.count, 1);
    PushTrigger()->OnTriggerEnter(HipsOf(enemies[1]));  // 0.5 s: still refused
    world.Step(32);
    EXPECT_EQ(noPuppet.count, 1);
    PushTrigger()->OnTriggerEnter(HipsOf(enemies[1]));  // 1 s: pushed
    world.Step(20);
    EXPECT_EQ(noPuppet.count, 2);
    EXPECT_FLOAT_EQ(enemies[1]->energy, 4);  // a push costs no energy
}

// The heart stays in the scene until the step ends, so a second contact in the same frame can
// still reach it. It must give its point once: from 1 to 2, not to 3.
TEST_F(PlayerRaraveduTest, AHeartRestoresEnergyAndIsUsedUp) {
    Play(Scenario(0));
    control->playerEnergy = 1;
    GameObject* heart = BuildHeart(world.scene(), {0, 0, 0});
    player->OnTriggerEnter(heart->GetComponent<Collider>());
    player->OnTriggerEnter(heart->GetComponent<Collider>());  // the same step, twice
    EXPECT_FLOAT_EQ(control->playerEnergy, 2);
    world.Step();
    EXPECT_EQ(world.scene().FindWithTag("Heart"), nullptr);
}

TEST_F(PlayerRaraveduTest, TheEnemySensorKnocksOutInOutZonesAndWater) {
    Play(Scenario(2));
    auto sensor = [](RaraveduIA* e) {
        return e->gameObject()->GetComponentInChildren<RaraveduChar>();
    };
    // Both zones lie far below the floor, away from the enemies, so the contacts made by hand are
    // the ones that count.
    GameObject* out = BuildZone(world.scene(), ZoneKind::Out, {0, -20, 0}, Vec3(1));
    GameObject* water = BuildZone(world.scene(), ZoneKind::Water, {0, -30, 0}, Vec3(1));
    sensor(enemies[0])->OnTriggerEnter(out->GetComponent<Collider>());
    EXPECT_TRUE(enemies[0]->dead());
    EXPECT_FLOAT_EQ(enemies[0]->energy, 0);
    sensor(enemies[1])->OnTriggerEnter(water->GetComponent<Collider>());
    EXPECT_TRUE(enemies[1]->dead());
    EXPECT_EQ(control->deadEnemies, 2);
    sensor(enemies[1])->OnTriggerEnter(water->GetComponent<Collider>());
    EXPECT_EQ(control->deadEnemies, 2);  // an enemy is knocked out once
}

TEST_F(PlayerRaraveduTest, StickUpWalksForwardAndStickRightTurns) {
    Play(Scenario(0, 0));
    world.TouchDown({270, 150});
    world.Step();
    // The touch began at (270, 150), so this is 150 pixels straight up. The two steps that follow
    // let the stick take effect before the distance is measured.
    world.TouchMove({270, 300});  // fully up
    world.Step(2);
    const Vec3 from = player->transform()->position();
    world.StepSeconds(1);
    const Vec3 moved = player->transform()->position() - from;
    EXPECT_NEAR(moved.z, 9, 0.4f);  // speed level 1
    EXPECT_NEAR(moved.x, 0, 0.05f);
    // Back to the starting height and 150 pixels to the right, which leaves a pure turn.
    // DeltaAngle keeps the result right if the yaw passes 360 degrees on the way.
    world.TouchMove({420, 150});  // fully right
    world.Step(2);
    const float yaw = player->transform()->eulerAngles().y;
    world.StepSeconds(1);
    EXPECT_NEAR(math::DeltaAngle(yaw, player->transform()->eulerAngles().y), 150, 6);
}

struct SkinCase {
    int stored;
    const char* body;  // the body model in use
    bool error;
};

// WithParamInterface adds the parameter alone, because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class SkinTest : public PlayerRaraveduTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinTest, TheStoredSkinChoosesTheBodyAndAnUnknownOneFallsBackToTheSecond) {
    // The skin and the log counter have to be in place before Load, since the body is chosen while
    // the match starts.
    store.SetInt(keys::kSkin, GetParam().stored);
    LogCounter error("MODEL ERROR (using model 2)");
    Load(Scenario(0));
    ASSERT_TRUE(player->animator);
    EXPECT_EQ(player->animator->gameObject()->name(), GetParam().body);
    EXPECT_EQ(player->originalModel->activeSelf(), GetParam().stored == 1);
    EXPECT_EQ(error.count, GetParam().error ? 1 : 0);
    ASSERT_TRUE(player->biped);
    // Whichever body is used, its right hand must reach for the same ball point, or a held ball
    // would not sit in the hand.
    EXPECT_EQ(player->biped->rightHand.target(), player->ballPoint.Get());
}

// Skins 1 and 6 are the ends of the known range; 0 and 7 lie just outside it and have to give the
// second body with an error.
INSTANTIATE_TEST_SUITE_P(Stored, SkinTest,
                         ::testing::Values(SkinCase{1, "Body1", false}, SkinCase{2, "Body2", false},
                                           SkinCase{6, "Body6", false}, SkinCase{7, "Body2", true},
                                           SkinCase{0, "Body2", true}));

}  // namespace
}  // namespace rv::match_test
