/*
 * Tests the gift panel shown after a win: how its percentage fills, when its buttons appear, how a
 * speed-up or a full gift is handled and what is written to the store. ShowGift stores a level and
 * a percentage and then opens the panel, which reads them, so the store has to be filled first.
 * Time is then stepped forward, and the tests compare the visible buttons, the panel's fields and
 * the stored values. Each showing adds 20 percent, and a speed-up adds 50.
 */
#include "../match/MatchFixture.h"

#include "menus/GiftControl.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"

#include <limits>
#include <string>

namespace rv::match_test {
namespace {

class GiftControlTest : public MatchTest {
protected:
    GiftControlTest() {
        // A list of three maps is installed before any test body runs, so the panel can look up
        // the next map on leaving.
        Maps maps;
        maps.maps.resize(3);
        Maps::SetShared(maps);
    }
    // Opens the gift panel on a loaded map with this stored progress.
    void ShowGift(int level, float percent) {
        store.SetInt(keys::kGiftLevel, level);
        store.SetFloat(keys::kGiftPercent, percent);
        // The map is loaded only on the first call. Later calls reuse it, which lets one test open
        // the panel several times.
        if (!menu) {
            Load();
        }
        // Closing all panels first makes MenuGift open the gift panel afresh, so it reads the
        // newly stored values.
        menu->DisableMenus();
        menu->MenuGift();
        gift = menu->menuGift->GetComponent<GiftControl>();
    }
    // Which buttons show: Open, Lose, Accelerate, No thanks, Continue.
    std::string Buttons() const {
        std::string s;
        const std::pair<char, const Ref<GameObject>*> parts[] = {{'O', &gift->buttonOpenGift},
                                                                 {'L', &gift->buttonLoseGift},
                                                                 {'A', &gift->buttonAccelerate},
                                                                 {'N', &gift->buttonNoThanks},
                                                                 {'C', &gift->buttonContinue}};
        // Letters are added in the fixed order O, L, A, N, C, so a plain string comparison also
        // proves that no other button is visible.
        for (const auto& [c, b] : parts) {
            if ((*b)->activeSelf()) {
                s += c;
            }
        }
        return s;
    }
    GiftControl* gift = nullptr;
};

TEST_F(GiftControlTest, FirstWinFillsTwentyPercentInEightSecondsThenOffersASpeedUp) {
    // The counter must exist before the panel opens, since the message is logged during the
    // opening.
    LogCounter locked("<GIFTS> GiftLevel : 1 percent: 0");
    ShowGift(1, 0);
    EXPECT_EQ(locked.count, 1);
    EXPECT_EQ(gift->textPercent->text, "0%");
    EXPECT_TRUE(gift->giftImage->sprite.valid());
    Seconds(4.1f);
    EXPECT_NEAR(gift->giftPercent, 0.1f, 0.002f);
    EXPECT_EQ(gift->textPercent->text, "10%");
    EXPECT_EQ(Buttons(), "");
    Seconds(4.05f);
    EXPECT_FLOAT_EQ(gift->giftPercent, 0.2f);
    EXPECT_FLOAT_EQ(gift->lockImage->fillAmount, 0.2f);
    EXPECT_EQ(gift->textPercent->text, "20%");
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kGiftPercent, -1), 0.2f);
    EXPECT_EQ(Buttons(), "A");
    // The refusal button follows the speed-up button a second later.
    Seconds(1);
    EXPECT_EQ(Buttons(), "AN");
    EXPECT_EQ(store.GetInt(keys::kGiftLevel, 0), 1);
}

TEST_F(GiftControlTest, ASpeedUpAtTwentyFillsToSeventyAndEndsWithContinueOnly) {
    ShowGift(1, 0.2f);
    Seconds(10);
    ASSERT_EQ(Buttons(), "AN");
    gift->ButtonAccelerateGift();
    gift->RewardAccelerateGift();
    // The showing takes 0.2 to 0.4, and one speed-up takes it to 0.9. A second one would go past
    // the top and unlock the gift, so the 0.9 below shows that the repeat was ignored.
    gift->RewardAccelerateGift();  // reported twice: one speed-up
    Seconds(20.2f);
    EXPECT_FLOAT_EQ(gift->giftPercent, 0.9f);  // 0.4 after this showing, + 0.5
    EXPECT_EQ(Buttons(), "C");
    EXPECT_FALSE(gift->onlyContinue);
}

TEST_F(GiftControlTest, ASpeedUpThatReachesTheTopUnlocksTheGift) {
    ShowGift(2, 0.4f);
    Seconds(10);  // 0.6
    gift->RewardAccelerateGift();
    // From 0.6 a speed-up of 0.5 would give 1.1, but filling ends at 1. At the same pace as
    // before, 0.2 in 8 s, the missing 0.4 takes 16 s.
    Seconds(16.2f);
    EXPECT_EQ(gift->giftReveived, 2);
    // Gift 2 was received, so the store moves on to level 3 at 0 percent, ready for the next win.
    EXPECT_EQ(store.GetInt(keys::kGiftLevel, 0), 3);
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kGiftPercent, -1), 0);
    EXPECT_TRUE(gift->textPercent->text.empty());
    EXPECT_EQ(Buttons(), "O");
    Seconds(1);
    EXPECT_EQ(Buttons(), "OL");

    gift->ShowContinueButton();  // the claim's video was granted
    EXPECT_EQ(Buttons(), "C");
    gift->ButtonContinue();
    world.Step(2);
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);  // after the build's last map, the first
}

TEST_F(GiftControlTest, FiveWinsUnlockAGiftAndTheNextStartsAtZero) {
    Load();
    for (int win = 1; win <= 5; ++win) {
        SCOPED_TRACE(win);
        // Each win starts from what the last one stored. The defaults, level 1 at 0 percent, apply
        // only to the first, when nothing is stored yet.
        ShowGift(store.GetInt(keys::kGiftLevel, 1), store.GetFloat(keys::kGiftPercent, 0));
        // 9.2 s cover the 8 s of filling with some to spare. Five times 0.2 fills the gift
        // exactly.
        Seconds(9.2f);
    }
    EXPECT_EQ(store.GetInt(keys::kGiftLevel, 0), 2);
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kGiftPercent, -1), 0);
    EXPECT_EQ(gift->giftReveived, 1);
    ShowGift(2, 0);
    Seconds(9.2f);
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kGiftPercent, -1), 0.2f);
    EXPECT_EQ(store.GetInt(keys::kGiftLevel, 0), 2);
}

TEST_F(GiftControlTest, AfterTheLastGiftThePanelGoesStraightToTheNextMap) {
    LogCounter ended("<<GIFTS>> NO MORE GIFTS ! Ended! GiftLevel : 6");
    ShowGift(6, 0.4f);
    EXPECT_EQ(ended.count, 1);
    // Level 6 is past the last gift, so the panel closes itself and moves on without touching the
    // stored percentage.
    EXPECT_FALSE(menu->menuGift->activeSelf());
    world.Step(2);
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kGiftPercent, -1), 0.4f);
}

TEST_F(GiftControlTest, StoredValuesOutOfRangeAreBroughtInAndLogged) {
    // NaN is neither below 0 nor above 1 in a comparison, so it needs its own handling; it must
    // end up as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int level;
        float percent;
        int shownLevel;
        float shownPercent;
    } cases[] = {
        {0, 0.5f, 1, 0.5f}, {-3, 0.5f, 1, 0.5f}, {2, 1.7f, 2, 1}, {2, -0.4f, 2, 0}, {2, nan, 2, 0}};
    Load();
    // An unrelated stored value, checked at the end to show that the corrections change nothing
    // else.
    store.SetInt(keys::kCoins, 77);
    for (const auto& c : cases) {
        SCOPED_TRACE(Str(c.level, " ", c.percent));
        // A new counter for each case starts at zero. Only one of the two values is out of range
        // in each case, so exactly one warning is expected.
        LogCounter warned("<GIFTS> Stored Gift");
        ShowGift(c.level, c.percent);
        EXPECT_EQ(warned.count, 1);
        EXPECT_EQ(gift->giftLevel, c.shownLevel);
        EXPECT_FLOAT_EQ(gift->giftPercent, c.shownPercent);
    }
    EXPECT_EQ(store.GetInt(keys::kCoins, 0), 77);
}

}  // namespace
}  // namespace rv::match_test
