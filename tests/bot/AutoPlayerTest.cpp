#include "bot/AutoPlayer.h"

#include "bot/BotView.h"
#include "platform/render/Camera.h"

#include "../match/MatchFixture.h"
#include "../support/ScriptedAdNetwork.h"
#include "services/SuperADs.h"

namespace rv::match_test {
namespace {

// Runs until `done` or the time is up; true when `done` came.
bool RunWorldUntil(TestWorld& world, float seconds, const std::function<bool()>& done) {
    for (float t = 0; t < seconds; t += kFrame) {
        world.Step();
        if (done()) {
            return true;
        }
    }
    return false;
}

class AutoPlayerTest : public MatchTest {
protected:
    AutoPlayerTest() { bot.Install(world.loop(), world.scene()); }

    bool RunUntil(float seconds, const std::function<bool()>& done) {
        return RunWorldUntil(world, seconds, done);
    }

    AutoPlayer bot{7};
};

TEST_F(AutoPlayerTest, PressesStartFetchesTheBallAndThrowsItAtTheEnemyThroughTouchesOnly) {
    MatchSetup s = Scenario(1, 1);
    s.enemyAt = {{0, 0, 9}};
    s.ballAt = {{1.5f, 0.25f, 4}};
    Load(s);
    ASSERT_EQ(control->mode, Raravedu::Mode::intro);
    // The start button is pressed by a tap: play begins.
    ASSERT_TRUE(RunUntil(5, [&] { return control->mode == Raravedu::Mode::play; }));
    ASSERT_TRUE(RunUntil(10, [&] { return bool(control->currentBall); }))
        << "never picked the ball up";
    ASSERT_TRUE(RunUntil(10, [&] { return control->totalShoots > 0; })) << "never threw";
    // Every throw the game counted came from a tap of the bot.
    EXPECT_EQ(control->totalShoots, bot.throwsTapped());
    // Thrown at the enemy in front: it was hit (energy drained) or knocked out.
    RaraveduIA* enemy = enemies[0];
    EXPECT_TRUE(RunUntil(2, [&] { return enemy->dead() || enemy->energy < enemy->energyMax; }));
}

TEST_F(AutoPlayerTest, RetriesALostMatchFromTheLosePanel) {
    Load(Scenario(1, 1));
    ASSERT_TRUE(RunUntil(5, [&] { return control->mode == Raravedu::Mode::play; }));
    control->BallOut();  // the only ball is gone: lost, reason 1
    ASSERT_EQ(control->mode, Raravedu::Mode::lose);
    // The retry button shows after the lose count; the bot presses it, which
    // reloads the map (a fresh controller, back at its intro).
    const Ref<Raravedu> lost = control;
    ASSERT_TRUE(RunUntil(10, [&] { return !lost; })) << "the map was not reloaded";
    EXPECT_EQ(bot.retriesPressed(), 1);
    auto* fresh = world.scene().FindObjectOfType<Raravedu>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ballsOut, 0);
    EXPECT_EQ(fresh->mode, Raravedu::Mode::intro);
}

TEST_F(AutoPlayerTest, ARestartAskedJustBeforeTheWinStillGoesOnToTheNextMap) {
    Load(Scenario(1, 1));
    ASSERT_TRUE(RunUntil(5, [&] { return control->mode == Raravedu::Mode::play; }));
    bot.RequestRestart();         // the run found the map too long...
    control->DeadEnemy(nullptr);  // ...and in that frame it was won
    const Ref<Raravedu> won = control;
    // The finished panel has no pause button: the bot drops the restart and
    // presses next once the count has paid.
    ASSERT_TRUE(RunUntil(20, [&] { return !won; })) << "stuck on the finished panel";
    EXPECT_FALSE(bot.restartPending());
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);  // after the last map, the tutorial
}

TEST_F(AutoPlayerTest, SightNeedsThePictureAndAClearLine) {
    Load(Scenario(0, 0));
    world.Step();
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    const Vec3 eye = cam->transform()->position();
    const Vec3 ahead = eye + cam->transform()->forward() * 6.0f;
    EXPECT_TRUE(BotView::InSight(*cam, ahead, nullptr));
    EXPECT_FALSE(BotView::InSight(*cam, eye - cam->transform()->forward() * 6.0f, nullptr))
        << "behind the eye";
    GameObject* wall = world.scene().CreateObject("Wall");
    wall->transform()->SetPosition(eye + cam->transform()->forward() * 3.0f);
    wall->AddComponent<BoxCollider>()->SetSize({4, 4, 0.3f});
    world.Step(2);
    EXPECT_FALSE(BotView::InSight(*cam, ahead, nullptr)) << "hidden by the wall";
    EXPECT_TRUE(BotView::InSight(*cam, wall->transform()->position(), wall))
        << "the wall itself is seen";
}

// With an ad component and a rewarded video always ready: a bot that never
// revives and always skips a map it has lost twice.
class AutoPlayerOffersTest : public MatchTest {
protected:
    AutoPlayerOffersTest() {
        world.loop().AddService(&net);
        net.rewardedAvailable = true;
        world.Create("SuperADs")->AddComponent<SuperADs>();
        world.Step();
        bot.Install(world.loop(), world.scene());
    }
    ~AutoPlayerOffersTest() override {
        world.scene().Clear();
        world.loop().RemoveService(&net);
    }
    static AutoPlayerSkill Skill() {
        AutoPlayerSkill s;
        s.reviveChance = 0;
        s.skipChance = 1;
        s.shopping.cashChance = 0;  // no store videos between the retries
        s.shopping.mapChance = 0;
        return s;
    }
    bool RunUntil(float seconds, const std::function<bool()>& done) {
        return RunWorldUntil(world, seconds, done);
    }

    ScriptedAdNetwork net;
    AutoPlayer bot{7, Skill()};
};

TEST_F(AutoPlayerOffersTest, RetriesTwiceThenAsksToSkipTheMap) {
    Load(Scenario(1, 1));
    for (int loss = 1; loss <= 3; ++loss) {
        SCOPED_TRACE(loss);
        Raravedu* c = nullptr;
        ASSERT_TRUE(RunUntil(10, [&] {
            c = world.scene().FindObjectOfType<Raravedu>();
            return c && c->mode == Raravedu::Mode::play;
        }));
        c->BallOut();
        const Ref<Raravedu> lost = c;
        if (loss < 3) {
            ASSERT_TRUE(RunUntil(10, [&] { return !lost; })) << "not retried";
        } else {
            ASSERT_TRUE(RunUntil(10, [&] { return !net.rewardedShows.empty(); }));
        }
    }
    EXPECT_EQ(bot.retriesPressed(), 2);
    EXPECT_EQ(bot.skipsTaken(), 1);
    EXPECT_EQ(net.rewardedShows, std::vector<std::string>{"Skip_Level"});
}

}  // namespace
}  // namespace rv::match_test
