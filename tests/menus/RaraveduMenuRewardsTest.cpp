// The end-of-map bonus, the comeback prize and the flying coins.
#include "../match/MatchFixture.h"

#include "menus/BonusMultiply.h"
#include "menus/CoinUI.h"
#include "platform/core/Random.h"
#include "platform/storage/WallClock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "progress/InstallStamp.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace rv::match_test {
namespace {

using namespace std::chrono_literals;

class RewardsTest : public MatchTest {
protected:
    // The map records are shared by the whole process, so each test replaces them with three fresh
    // ones, the first with 1 star.
    RewardsTest() {
        Maps maps;
        maps.maps.resize(3);
        maps.maps[0].stars = 1;
        Maps::SetShared(maps);
    }
    // ComebackTest installs a clock that reads a member of the fixture. An empty function takes
    // its place here, so that no later test calls into a fixture that is gone.
    ~RewardsTest() override { WallClock::SetForTests({}); }

    // Wins a one-enemy map worth 12 coins (500 + 50 + 10 × 30 + 360 = 1210)
    // and waits for the bonus bar.
    void WinTwelve() {
        Play(Scenario(1, 30));
        GameManager::coins = 100;
        // The counters are set after the match has started, which makes the score exact: no shots
        // give the full 500 and no time used the full 360. The 1210 points become 12 coins because
        // the division by 100 drops the rest.
        control->totalShoots = 0;
        control->minutesPlay = 0;
        control->secondsPlay = 0;
        control->DeadEnemy(enemies[0]->gameObject());
        Seconds(4.9f);
        ASSERT_TRUE(menu->buttonClainBonus->activeSelf());
        ASSERT_EQ(menu->levelCoins, 12);
    }
    int Coins() { return static_cast<int>(world.scene().FindObjectsOfType<CoinUI>().size()); }
};

TEST_F(RewardsTest, TheBarSweepsFiveToTwoAndBackWithATickAtEachChange) {
    WinTwelve();
    // The list takes a value when it differs from the last one, so it holds the order of the
    // multipliers and not how long each lasted. It begins with the value showing before the first
    // step.
    std::vector<int> seen{menu->multiplier->multiplier};
    for (int i = 0; i < 3 * 64; ++i) {  // three seconds: more than one sweep
        const int before = menu->multiplier->multiplier;
        world.Step();
        // The label shows the multiplier as the frame began (the bar moves later in it).
        EXPECT_EQ(menu->textBonusvalue->text, Str(" + ", 12 * before));
        if (menu->multiplier->multiplier != seen.back()) {
            seen.push_back(menu->multiplier->multiplier);
        }
    }
    const std::vector<int> sweep{5, 4, 3, 2, 3, 4, 5, 4, 3, 2, 3, 4, 5};
    ASSERT_GE(seen.size(), sweep.size());
    // Three seconds may hold more changes than the thirteen listed, so just the beginning is
    // compared. The turning values 5 and 2 appear once per turn because repeats are not recorded.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + sweep.size()), sweep);
}

TEST_F(RewardsTest, AClaimFreezesTheBarAndOneGrantPaysOnceThenTheGifts) {
    WinTwelve();
    // The multiplier is set by hand instead of waiting for the bar to reach it. The step after it
    // lets the label catch up before the claim: 12 × 4 = 48.
    menu->multiplier->Multiply4();
    world.Step();
    menu->ButtonClaimBonus();
    Seconds(3);  // the bar no longer moves
    EXPECT_EQ(menu->multiplier->multiplier, 4);
    EXPECT_EQ(menu->textBonusvalue->text, " + 48");
    EXPECT_TRUE(menu->buttonClainBonus->activeSelf());
    const int before = GameManager::coins;

    menu->RewardReceiveBonus();
    // The first grant uses up the claim, so the second finds none waiting and adds nothing.
    menu->RewardReceiveBonus();  // the network said it twice
    EXPECT_EQ(GameManager::coins, before + 48);
    EXPECT_EQ(store.GetInt(keys::kCoins, 0), before + 48);
    EXPECT_FALSE(menu->menuFinished->activeSelf());
    EXPECT_TRUE(menu->menuGift->activeSelf());
    // One coin sprite per coin, 0.05 s apart after 0.1 s: 48 take 2.4 s.
    Seconds(1.55f);
    // The first coin comes at 0.1 s, and the 1.45 s left hold 29 gaps of 0.05 s, which makes 30
    // coins. One either way allows for frame rounding. None may have landed yet, or the count
    // would be lower.
    EXPECT_NEAR(Coins(), 30, 1);
    Seconds(4);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(RewardsTest, NoThanksGoesToTheGiftsAndAGrantNobodyAskedForPaysNothing) {
    WinTwelve();
    const int before = GameManager::coins;
    // No claim was made, so the grant must neither pay nor close the finished panel.
    menu->RewardReceiveBonus();
    EXPECT_EQ(GameManager::coins, before);
    EXPECT_TRUE(menu->menuFinished->activeSelf());
    menu->ButtonNoBonus();
    EXPECT_EQ(GameManager::coins, before);
    EXPECT_TRUE(menu->menuGift->activeSelf());
}

TEST_F(RewardsTest, CoinsStartBelowTheScreenAndFlySpinningToTheCounter) {
    Load();
    menu->ReceiveCoins(3);
    // The three coins come at about 0.1, 0.15 and 0.2 s, so all are out by now and none has
    // arrived.
    Seconds(0.3f);
    const std::vector<CoinUI*> coins = world.scene().FindObjectsOfType<CoinUI>();
    ASSERT_EQ(coins.size(), 3u);
    const auto* canvas = menu->coinLayer->GetComponentInParent<Canvas>();
    const Vec2 size = canvas->size();
    for (CoinUI* coin : coins) {
        // The target is nine tenths of the canvas size on both axes. It follows the canvas and not
        // a fixed resolution.
        EXPECT_FLOAT_EQ(coin->targetPos.x, size.x * 0.9f);
        EXPECT_FLOAT_EQ(coin->targetPos.y, size.y * 0.9f);
        EXPECT_EQ(coin->transform()->parent(), menu->coinLayer->transform());
    }
    // The coin pointers are good while the coins fly. After the last wait below the coins are
    // gone, and from there on the test just counts.
    const Vec2 start = coins[2]->rectTransform->anchoredPosition;
    Seconds(0.5f);
    const Vec2 later = coins[2]->rectTransform->anchoredPosition;
    EXPECT_LT(math::Distance(Vec3(later, 0), coins[2]->targetPos),
              math::Distance(Vec3(start, 0), coins[2]->targetPos));
    EXPECT_GT(math::EulerAngles(coins[2]->transform()->localRotation()).z, 10);
    Seconds(1.5f);
    EXPECT_EQ(Coins(), 0);

    // A slow match can earn a negative number of coins, so zero and less must be accepted and must
    // draw nothing.
    for (int none : {0, -5}) {
        menu->ReceiveCoins(none);
        Seconds(0.5f);
        EXPECT_EQ(Coins(), 0) << none;
    }
}

TEST(CoinSpawnPoint, JustBelowTheScreenAcrossMostOfItsWidth) {
    // A fixed seed gives the same 500 points on every run, so a failure can be repeated.
    Random::Seed(5);
    for (int i = 0; i < 500; ++i) {
        const Vec2 at = RaraveduMenu::CoinSpawnPoint(1000);
        ASSERT_GE(at.x, 150);
        ASSERT_LE(at.x, 900);
        ASSERT_GE(at.y, -100);
        ASSERT_LE(at.y, -1);
        // The height is a whole number, while x is checked by its range alone.
        ASSERT_EQ(at.y, std::floor(at.y));
    }
}

TEST_F(RewardsTest, TheFinishedCountReadsEachCounterAtItsOwnStep) {
    Play(Scenario(1, 3));
    control->DeadEnemy(enemies[0]->gameObject());
    Seconds(2.2f);                // the shots line is up, the balls line not yet
    control->ballsAvailable = 2;  // one went out during the count
    // One minute leaves 360 - 60 = 300 points for time, and two balls give 20 instead of the 30
    // they were worth at the win. Reading all counters at the moment of the win would miss both
    // changes.
    control->minutesPlay = 1;
    Seconds(4);
    EXPECT_EQ(menu->textEndBalls->text, "Balls remaining 2");
    EXPECT_EQ(menu->textEndTime->text, "Time 1:00");
    // 500 + 50 + 20 + 300
    EXPECT_EQ(menu->score(), 870);
}

// ---- the comeback prize ----------------------------------------------------------------

TEST(ComebackDue, FiveWholeMinutesOrMore) {
    // Exactly five minutes is already enough. The cases of 1 h and 2 h have no minutes left over,
    // so a test of the minutes part alone would refuse them. A negative span, from a clock set
    // back, is never due however long it is.
    const struct {
        std::chrono::seconds span;
        bool due;
    } cases[] = {{0s, false},       {4min + 59s, false}, {5min, true},    {59min, true}, {1h, true},
                 {1h + 2min, true}, {2h, true},          {-10min, false}, {-2h, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(RaraveduMenu::ComebackDue(c.span), c.due) << c.span.count() << " s";
    }
}

class ComebackTest : public RewardsTest {
protected:
    // Starts the first map scene of a run `away` after the previous check.
    void ReturnAfter(std::optional<std::chrono::seconds> away) {
        const WallClock::TimePoint t0 = WallClock::TimePoint(std::chrono::hours(480000));
        nowIs = t0;
        // Without a span the key stays unwritten, which is how a first play looks to the menu.
        if (away) {
            store.SetString(keys::kInstall, InstallStamp::EncodeText(t0 - *away));
        }
        // The clock reads nowIs at each call, so a test moves time by changing that member. It
        // must be in place before Load, since the scene makes its check while starting.
        WallClock::SetForTests([this] { return nowIs; });
        Load();
    }
    WallClock::TimePoint nowIs;
};

TEST_F(ComebackTest, FirstPlayWritesTheMomentAndOffersNothing) {
    ReturnAfter(std::nullopt);
    Seconds(2);
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
    EXPECT_EQ(store.GetString(keys::kInstall, ""), InstallStamp::EncodeText(nowIs));
}

TEST_F(ComebackTest, JustShortOfFiveMinutesOffersNothingButMovesTheMoment) {
    ReturnAfter(4min + 59s);
    Seconds(2);
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
    // The moment moves even when no prize is due, so two absences of 4:59 do not add up to one
    // long enough.
    EXPECT_EQ(store.GetString(keys::kInstall, ""), InstallStamp::EncodeText(nowIs));
}

TEST_F(ComebackTest, ThePanelWaitsThenOffersItsSkipAndAGrantPaysFiftyOnce) {
    ReturnAfter(2h);
    EXPECT_EQ(menu->hoursPass, 2);
    // The two short waits bracket the opening of the panel between 0.45 and 0.55 s. The skip
    // button comes later still, within the next second.
    Seconds(0.45f);
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
    Seconds(0.1f);
    EXPECT_TRUE(menu->menuComebackPrize->activeSelf());
    EXPECT_FALSE(menu->buttonSkipPrize->activeSelf());
    Seconds(1);
    EXPECT_TRUE(menu->buttonSkipPrize->activeSelf());
    // No ad component is present to report a video ready, so the wait is still on here.
    EXPECT_TRUE(menu->waitPrizeReady);

    const int before = GameManager::coins;
    menu->RewardReceivePassiveBonus();  // before any claim: nothing
    EXPECT_EQ(GameManager::coins, before);
    // The panel closes on the claim itself, before anything is paid. The two grants after it add
    // 50 once.
    menu->ButtonClaimPassiveBonus();
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
    menu->RewardReceivePassiveBonus();
    menu->RewardReceivePassiveBonus();
    EXPECT_EQ(GameManager::coins, before + 50);
    EXPECT_EQ(store.GetInt(keys::kCoins, 0), before + 50);
    EXPECT_EQ(menu->bonusTotal, 50);
}

TEST_F(ComebackTest, SkippingHidesThePanelAndEndsTheWait) {
    ReturnAfter(5min);
    Seconds(2);
    ASSERT_TRUE(menu->menuComebackPrize->activeSelf());
    menu->ButtonSkipComebackPrize();
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
    // The wait must end with the panel, or it would go on looking for a video that nobody is
    // waiting for.
    EXPECT_FALSE(menu->waitPrizeReady);
}

TEST_F(ComebackTest, TheCheckRunsOncePerRun) {
    ReturnAfter(1h);
    Seconds(2);
    ASSERT_TRUE(menu->menuComebackPrize->activeSelf());
    // Three more hours would earn a prize by themselves, so what holds the panel back after the
    // reload is that the check has already been made in this run.
    nowIs += 3h;
    menu->ButtonReload();
    world.Step(2);
    // The reload replaces the scene's objects, so the old menu pointer must not be used after it.
    menu = world.scene().FindObjectOfType<RaraveduMenu>();
    Seconds(2);
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
}

}  // namespace
}  // namespace rv::match_test
