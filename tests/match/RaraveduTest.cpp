/*
 * Exercises the match control from touch input to the end of a match: taps and throws, player
 * damage and revival, the on-screen bars and texts, the clock, the countdown and the ways to win
 * or lose. Input tests feed touches to the world and step frames, since a throw happens only after
 * its wind-up. Rule tests call the control's methods directly, such as PlayerDamage, DeadEnemy and
 * BallOut, and then read its mode, the menus and the enemies' actions. Play leads to a running
 * match, while Load alone stops at the intro unless the tutorial is loaded.
 */
#include "MatchFixture.h"

#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace rv::match_test {
namespace {

// Screen points: the upper part of the screen is the world, the lower 40 % the stick.
const Vec2 kWorldPoint{270, 700};
const Vec2 kStickPoint{270, 150};

class RaraveduTest : public MatchTest {
protected:
    // A touch held for `frames` frames in the world, then released.
    void TapFor(int frames, Vec2 at = kWorldPoint) {
        world.TouchDown(at);
        world.Step(frames);
        world.TouchUp(at);
        // One more frame lets the control see the release, which is what decides whether the touch
        // was a tap.
        world.Step();
    }
};

// One row of the tap test. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
struct TapCase {
    const char* name;
    int heldFrames;  // frames of 1/64 s while down; touchTimeShoot is 0.5 s = 32 frames
    bool throws;
};

class TapWindowTest : public RaraveduTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapWindowTest, ThrowsOnlyForATouchReleasedWithinTheTapTime) {
    // The tap time is set here so that the frame counts in the table do not depend on the default.
    Play(Scenario(0, 1, [](Raravedu& c) { c.touchTimeShoot = 0.5f; }));
    Hold(balls[0]);
    TapFor(GetParam().heldFrames);
    // 20 frames are about 0.31 s, longer than the 0.2 s wind-up, so a throw that was accepted has
    // been counted by now.
    world.Step(20);
    EXPECT_EQ(control->totalShoots, GetParam().throws ? 1 : 0);
    EXPECT_EQ(control->currentBall.Get() == nullptr, GetParam().throws);
}

// The middle rows fix the limit from both sides: 32 frames are exactly 0.5 s and still throw, 33
// frames are about 0.516 s and do not.
INSTANTIATE_TEST_SUITE_P(Cases, TapWindowTest,
                         ::testing::Values(TapCase{"Quick", 3, true},
                                           TapCase{"ExactlyTheTapTime", 32, true},
                                           TapCase{"OneFrameLonger", 33, false},
                                           TapCase{"Long", 90, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RaraveduTest, MovingTheStickCancelsATapAndTheStickItselfNeverThrows) {
    Play();
    Hold(balls[0]);
    // A thumb on the stick, pushed well past the dead zone, then a world tap.
    world.TouchDown(kStickPoint, 1);
    world.Step();
    world.TouchMove(kStickPoint + Vec2(0, 90), 1);
    world.Step(2);
    // Without a real deflection the tap below would prove nothing, so the test stops here if the
    // stick has not moved.
    ASSERT_GT(std::fabs(control->joystick->Vertical()), 0.1f);
    TapFor(3);
    world.TouchUp(kStickPoint + Vec2(0, 90), 1);
    world.Step(20);
    EXPECT_EQ(control->totalShoots, 0);

    // A tap on the stick alone is a touch on the interface: no throw.
    TapFor(3, kStickPoint);
    world.Step(20);
    EXPECT_EQ(control->totalShoots, 0);
    // The ball is still in the hand, so neither tap failed merely for want of a ball.
    ASSERT_TRUE(control->currentBall);
}

TEST_F(RaraveduTest, AimIsTakenAtTheEndOfTheWindUp) {
    Play();
    Hold(balls[0]);
    const Vec2 tapAt{100, 800};
    const Vec2 laterAt{460, 620};
    world.Pointer(tapAt);
    TapFor(2, tapAt);
    world.Pointer(laterAt);  // moved during the 0.2 s wind-up
    world.Step();
    // Both rays are built from the same camera pose after the pointer has moved, so they differ
    // only in their screen point.
    const Ray later = Camera::Main()->ScreenPointToRay(laterAt);
    const Ray early = Camera::Main()->ScreenPointToRay(tapAt);
    world.Step(14);
    ASSERT_FALSE(control->currentBall);
    const Vec3 v = Body(balls[0])->velocity();
    // Guards the normalisation below, which has no meaning for a ball at rest.
    ASSERT_GT(math::Length(v), 20);
    // A dot product above 0.999 means within about 2.6 degrees of the later point. Below 0.99
    // means more than 8 degrees away from the tapped one, so the two cannot be confused.
    EXPECT_GT(glm::dot(glm::normalize(v), later.direction), 0.999f);
    EXPECT_LT(glm::dot(glm::normalize(v), early.direction), 0.99f);
    EXPECT_NEAR(math::Length(v), 25, 0.5f);  // force level 1
}

TEST_F(RaraveduTest, AHeldBallIsThrownAndCountedOnceWhateverAsksDuringTheWindUp) {
    Play(Scenario(0, 2, [](Raravedu& c) {
        // With automatic throwing on and no minimum time, a throw is requested in each frame as
        // long as a ball is held.
        c.autoShoot = true;
        c.shootMinTime = 0;
    }));
    Hold(balls[0]);
    // The automatic throw asks on every frame of the wind-up; a tap and the
    // shoot button ask as well.
    TapFor(1);
    control->ButtonShoot();
    world.Step(20);
    EXPECT_EQ(control->totalShoots, 1);
    EXPECT_FALSE(control->currentBall);
    EXPECT_FALSE(Body(balls[0])->isKinematic());
    EXPECT_EQ(Body(balls[1])->isKinematic(), false);  // the other ball stayed on the floor
}

// Each force level above 1 takes 0.1 off the cost of a hit: level 5 gives 1 - 4 * 0.1 = 0.6 and
// level 10 still loses 0.1.
struct ResistCase {
    int forceLevel;
    float lossPerHit;
};

class DamageTest : public RaraveduTest, public ::testing::WithParamInterface<ResistCase> {};

TEST_P(DamageTest, HitsCostByForceLevelAndRepeatsWithinTheCooldownAreIgnored) {
    Play();
    // The level is set after Play, so the loss has to follow the level at the time of the hit and
    // not the one at load.
    GameManager::forceLevel = GetParam().forceLevel;
    const float start = control->playerEnergy;
    control->PlayerDamage();
    world.Step(6);  // 0.09 s: within the 0.2 s cooldown
    control->PlayerDamage();
    EXPECT_NEAR(control->playerEnergy, start - GetParam().lossPerHit, 1e-5f);
    // This hit comes 14 frames (0.22 s) after the first but only 0.125 s after the ignored one. It
    // counts, so an ignored hit must not restart the cooldown.
    world.Step(8);  // 0.22 s after the first hit
    control->PlayerDamage();
    EXPECT_NEAR(control->playerEnergy, start - 2 * GetParam().lossPerHit, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Levels, DamageTest,
                         ::testing::Values(ResistCase{1, 1.0f}, ResistCase{2, 0.9f},
                                           ResistCase{5, 0.6f}, ResistCase{10, 0.1f}));

TEST_F(RaraveduTest, TheThirdHitKnocksThePlayerOutAndAReviveRestoresNinetyPercent) {
    Play(Scenario(1));
    Hold(balls[0]);
    for (int i = 0; i < 3; ++i) {
        control->PlayerDamage();
        // 16 frames are 0.25 s, past the cooldown, so each of the three hits takes 1 of the 3
        // energy points.
        world.Step(16);
    }
    EXPECT_EQ(control->mode, Raravedu::Mode::dead);
    EXPECT_TRUE(menu->menuLose->activeSelf());
    EXPECT_EQ(menu->textLoseTitle->text, " PLAYER \n KNOCKED OUT");
    EXPECT_FALSE(control->currentBall);  // the held ball dropped
    EXPECT_FALSE(Body(balls[0])->isKinematic());
    EXPECT_EQ(enemies[0]->action, RaraveduIA::Action::won);
    EXPECT_TRUE(control->introCam->activeSelf());
    world.Step(30);
    EXPECT_FALSE(player->animator->enabled());  // 0.3 s after the knock-out

    control->PlayerRevive();
    // 90 percent of the full 3 is 2.7. Reviving also has to undo the knock-out: mode, camera,
    // panels and the enemies' victory action all go back.
    EXPECT_NEAR(control->playerEnergy, 2.7f, 1e-5f);
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    EXPECT_FALSE(control->introCam->activeSelf());
    EXPECT_FALSE(menu->menuLose->activeSelf());
    EXPECT_TRUE(menu->menuGame->activeSelf());
    EXPECT_EQ(enemies[0]->action, RaraveduIA::Action::idle);
    world.Step(70);  // past the pick-up block of the last throw
    Hold(balls[0]);  // picks balls up again
}

TEST_F(RaraveduTest, EnergyBarTextsAndColourBands) {
    Play(Scenario(5, 3));
    EXPECT_EQ(menu->textEnemies->text, "Knocked out \n0 of 5");
    EXPECT_EQ(menu->textBalls->text, "x 3");
    EXPECT_EQ(menu->textTime->text, "1:30");
    const struct {
        float energy;
        Color color;
    } bands[] = {{3, {0.3f, 0.88f, 0.36f, 1}}, {2, {1, 0.92f, 0.016f, 1}}, {1, {1, 0, 0, 1}}};
    for (const auto& band : bands) {
        // The field is written directly, so UpdateUI has to be called by hand before the bar shows
        // the new colour and the fill of energy / 3.
        control->playerEnergy = band.energy;
        control->UpdateUI();
        EXPECT_EQ(menu->energyBar->color, band.color) << band.energy;
        EXPECT_NEAR(menu->energyBar->fillAmount, band.energy / 3, 1e-6f);
    }
    // Starts from the last band's energy of 1, so one heart gives 2. From 3 the next heart adds
    // nothing.
    control->PlayerEnergy();  // a heart at 1 of 3
    EXPECT_FLOAT_EQ(control->playerEnergy, 2);
    control->playerEnergy = 3;
    control->PlayerEnergy();  // at the ceiling: stays there
    EXPECT_FLOAT_EQ(control->playerEnergy, 3);
    EXPECT_TRUE(menu->playerEnergyFade->activeSelf());
}

TEST_F(RaraveduTest, TheCountdownHoldsUntilEnoughKnockOutsThenCountsDownAndNeedsOneMore) {
    // Five enemies keep the match in play although two are knocked out below.
    Play(Scenario(5, 1, [](Raravedu& c) {
        c.playingAdsDelay = 25;
        c.adsPlayingMinKills = 2;
    }));
    control->currentLevel = 5;  // from adsPlayingMinLevel on
    // Steps frame by frame and checks each one, so even a single frame with the countdown panel
    // open is caught.
    auto holds = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 64); ++i) {
            world.Step();
            ASSERT_GE(control->restAdsTime, 3.0f);
            ASSERT_FALSE(menu->menuAdsCount->activeSelf());
        }
    };
    holds(23);
    // 23 s have passed but the timer stands at 21.9: it waits about 3.1 s before the end until
    // enough enemies are down.
    EXPECT_NEAR(control->playingAdsTimer, 25 - 3.1f, 0.02f);
    control->DeadEnemy(enemies[0]->gameObject());
    holds(2);  // one knock-out is not enough
    control->DeadEnemy(enemies[1]->gameObject());
    std::vector<std::string> shown;
    for (int i = 0; i < 64 * 4 && control->adsPlayingMinKills == 2; ++i) {
        world.Step();
        // A number stays on screen for many frames, so it is stored only when it differs from the
        // last one. The empty check comes first because back() needs an element.
        if (menu->menuAdsCount->activeSelf() &&
            (shown.empty() || shown.back() != menu->textAdsCount->text)) {
            shown.push_back(menu->textAdsCount->text);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1"}));
    // The requirement rises from 2 to 3 once the countdown has run, and the timer starts again
    // near zero.
    EXPECT_EQ(control->adsPlayingMinKills, 3);
    EXPECT_FALSE(menu->menuAdsCount->activeSelf());
    EXPECT_LT(control->playingAdsTimer, 0.1f);
}

TEST_F(RaraveduTest, BelowTheMinimumLevelTheCountdownNeverRuns) {
    Play(Scenario(0, 1, [](Raravedu& c) { c.playingAdsDelay = 2; }));
    // One level below the 5 used above. Four seconds are twice the delay, so a running timer would
    // have shown itself.
    control->currentLevel = 4;
    Seconds(4);
    EXPECT_EQ(control->playingAdsTimer, 0);
    EXPECT_FALSE(menu->menuAdsCount->activeSelf());
}

TEST_F(RaraveduTest, TheClockCountsWholeSecondsInPlayAndStandsStillInTheTutorial) {
    Play();
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    Seconds(3);
    EXPECT_EQ(control->secondsUsed, 3);
    control->UpdateUI();
    // The clock starts at 1:30, that is 90 s, so 3 s used leave 1 - 3/90 of the ring.
    EXPECT_NEAR(menu->imageTime->fillAmount, 1 - 3.0f / 90.0f, 1e-6f);

    // The first match is removed before the next is loaded, so that only one match lives in the
    // scene.
    world.scene().Clear();
    Load(Scenario(0, 1, [](Raravedu& c) { c.playingAdsDelay = 1; }), Raravedu::kTutorialIndex);
    // Level 9 is high enough for the countdown, so only the tutorial can be what keeps its timer
    // at 0.
    control->currentLevel = 9;
    EXPECT_TRUE(control->tutorial);
    EXPECT_EQ(control->mode, Raravedu::Mode::play);  // no intro in the tutorial
    Seconds(3);
    EXPECT_EQ(control->secondsUsed, 0);
    EXPECT_EQ(control->playingAdsTimer, 0);
}

TEST_F(RaraveduTest, OutsideTheTutorialTheMatchOpensOnTheIntro) {
    Load();
    EXPECT_EQ(control->mode, Raravedu::Mode::intro);
    world.Step(2);
    EXPECT_TRUE(menu->menuIntro->activeSelf());
    EXPECT_EQ(menu->textIntroText->text, "Hunt and knock down 0 enemies.");
    Seconds(2);
    EXPECT_EQ(control->secondsUsed, 0);  // no clock before the start
    menu->ButtonStart();
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    EXPECT_TRUE(menu->menuGame->activeSelf());
}

TEST_F(RaraveduTest, LastBallOutLosesUnlessTheMatchIsAlreadyFinished) {
    Play(Scenario(1, 2));
    control->BallOut();
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    control->DeadEnemy(enemies[0]->gameObject());
    EXPECT_EQ(control->mode, Raravedu::Mode::finished);
    // The second of two balls goes out after the win. The count still falls to 0, but the finished
    // mode must not turn into a loss.
    control->BallOut();
    EXPECT_EQ(control->mode, Raravedu::Mode::finished);
    EXPECT_EQ(control->ballsAvailable, 0);
    Seconds(1.1f);
    EXPECT_TRUE(player->confetti->activeSelf());  // a second after the last knock-out
    Seconds(0.5f);
    EXPECT_TRUE(menu->menuFinished->activeSelf());  // the count opens its panel after 1.5 s

    world.scene().Clear();
    // With a single ball and the enemy still standing, the same call loses the match at once.
    Play(Scenario(1, 1));
    control->BallOut();
    EXPECT_EQ(control->mode, Raravedu::Mode::lose);
    EXPECT_EQ(menu->textLoseTitle->text, " END OF \n BALLS");
    EXPECT_EQ(enemies[0]->action, RaraveduIA::Action::won);
    control->GetBall(balls[0]->transform());
    EXPECT_FALSE(control->currentBall);  // no pick-up once lost
}

}  // namespace
}  // namespace rv::match_test
