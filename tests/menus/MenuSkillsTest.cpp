/*
 * Checks the upgrade panel for speed and force: what a level costs, what a purchase changes, and
 * how rewarded videos grant levels. The fixture stores coins and levels, loads a map so the
 * controller picks them up, then opens the panel. Tests press the handlers and compare captions,
 * bars, GameManager statics and stored keys. Two limits run through them: level 10 is the top for
 * paid and video upgrades alike, and one video grant ends the video offers for that showing.
 */
#include "../match/MatchFixture.h"
#include "../support/ScriptedAdNetwork.h"

#include "menus/MenuSkills.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/PrefKeys.h"
#include "services/SuperADs.h"

#include <string>
#include <vector>

namespace rv::match_test {
namespace {

// The price is 50 at level 1 and 25 more for each level after it, so level 5 costs 50 + 4 * 25 =
// 150. From level 10 on there is no price, and a level above the cap also reads "Max".
TEST(MenuSkillsPrices, RiseByTwentyFiveUpToTheCap) {
    const struct {
        int level;
        const char* caption;
    } cases[] = {{1, "Upgrade $ 50"},  {2, "Upgrade $ 75"}, {5, "Upgrade $ 150"},
                 {9, "Upgrade $ 250"}, {10, "Max"},         {12, "Max"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MenuSkills::PriceCaption(c.level), c.caption) << c.level;
    }
    int total = 0;
    // Stops below the cap because the top level has no next one: nine prices from 50 to 250
    // average 150, which makes 1350.
    for (int level = 1; level < MenuSkills::kMaxLevel; ++level) {
        total += MenuSkills::PriceFor(level);
    }
    EXPECT_EQ(total, 1350);
    EXPECT_EQ(MenuSkills::LevelCaption(10), "Level 10 of 10");
}

class MenuSkillsTest : public MatchTest {
protected:
    // Everything goes in through the store before Load, so the tests also cover the controller
    // reading its keys. Both skills start at level 1 unless a test says otherwise.
    MenuSkills* Open(int coins, int speed = 1, int force = 1) {
        store.SetInt(keys::kCoins, coins);
        store.SetInt(keys::kSpeed, speed);
        store.SetInt(keys::kForce, force);
        Load(Scenario(1, 1));  // the controller reads the four keys
        menu->MenuUpdates();
        menu->MenuSkills();
        world.Step();
        return menu->skillsPanel.Get();
    }
};

TEST_F(MenuSkillsTest, BuyingALevelNeedsItsPriceAndShowsTheNext) {
    // One coin short of the first price.
    MenuSkills* skills = Open(49);
    ASSERT_NE(skills, nullptr);
    EXPECT_FALSE(skills->speedButton->interactable);
    EXPECT_EQ(skills->textSpeed->text, "Upgrade $ 50");
    EXPECT_EQ(skills->textSpeedLevel->text, "Level 1 of 10");
    // The bar shows the level out of ten.
    EXPECT_FLOAT_EQ(skills->speedImage->fillAmount, 0.1f);
    skills->ButtonBuySpeed();  // slipped past the disabled button: nothing
    EXPECT_EQ(GameManager::speedLevel, 1);
    EXPECT_EQ(GameManager::coins, 49);

    GameManager::coins = 50;
    // Changing the static doesn't touch the widgets; this call judges the buttons against the new
    // purse.
    skills->UpdateStatus();
    EXPECT_TRUE(skills->speedButton->interactable);
    skills->ButtonBuySpeed();
    EXPECT_EQ(GameManager::coins, 0);
    EXPECT_EQ(store.GetInt(keys::kCoins, -1), 0);
    EXPECT_EQ(GameManager::speedLevel, 2);
    EXPECT_EQ(store.GetInt(keys::kSpeed, -1), 2);
    EXPECT_EQ(skills->textSpeed->text, "Upgrade $ 75");
    EXPECT_EQ(skills->textSpeedLevel->text, "Level 2 of 10");
    EXPECT_FLOAT_EQ(skills->speedImage->fillAmount, 0.2f);
    // The purse is empty and the next level costs 75, so the button closes again.
    EXPECT_FALSE(skills->speedButton->interactable);
    EXPECT_EQ(GameManager::forceLevel, 1);  // the other skill is its own
    EXPECT_EQ(skills->textForceLevel->text, "Level 1 of 10");
}

TEST_F(MenuSkillsTest, ADoubleTapBuysOneLevel) {
    // 1000 coins cover both presses, so only the guard against quick repeats can stop the second
    // one.
    MenuSkills* skills = Open(1000);
    skills->ButtonBuyForce();
    skills->ButtonBuyForce();
    EXPECT_EQ(GameManager::forceLevel, 2);
    EXPECT_EQ(GameManager::coins, 950);
    // After this wait a press counts again: 1000 - 50 = 950, then 950 - 75 = 875.
    Seconds(0.5f);
    skills->ButtonBuyForce();
    EXPECT_EQ(GameManager::forceLevel, 3);
    EXPECT_EQ(GameManager::coins, 875);
}

TEST_F(MenuSkillsTest, TheTopLevelIsTheLastWhetherPaidOrByVideo) {
    // Speed is at the cap and force one below it, with plenty of coins, so a refusal can't be for
    // lack of money.
    MenuSkills* skills = Open(5000, 10, 9);
    EXPECT_EQ(skills->textSpeed->text, "Max");
    EXPECT_FALSE(skills->speedButton->interactable);
    EXPECT_EQ(skills->textSpeedLevel->text, "Level 10 of 10");
    EXPECT_FLOAT_EQ(skills->speedImage->fillAmount, 1);
    skills->ButtonBuySpeed();
    EXPECT_EQ(GameManager::speedLevel, 10);
    EXPECT_EQ(GameManager::coins, 5000);

    // Called directly, as this fixture has no ad component to grant it.
    skills->RewardedSpeed();  // a video at the cap leaves the level
    EXPECT_EQ(GameManager::speedLevel, 10);
    EXPECT_EQ(store.GetInt(keys::kSpeed, -1), 10);
    // One video upgrade per showing: both video buttons are done.
    EXPECT_FALSE(skills->buttonRewardedSpeed->interactable);
    EXPECT_FALSE(skills->buttonRewardedPower->interactable);

    skills->RewardedForce();  // granted anyway (a late callback): 9 to 10, free
    EXPECT_EQ(GameManager::forceLevel, 10);
    EXPECT_EQ(store.GetInt(keys::kForce, -1), 10);
    EXPECT_EQ(GameManager::coins, 5000);
    EXPECT_EQ(skills->textForce->text, "Max");
}

TEST_F(MenuSkillsTest, TheNextMatchWalksAndThrowsByTheNewLevels) {
    MenuSkills* skills = Open(1000);
    // Both numbers are copied now, at level 1, because going back reloads the map and control no
    // longer points at the match in play.
    const float walk = control->playerScript->velocity;
    const float launch = control->ballForce.z;
    skills->ButtonBuySpeed();
    // Keeps the second purchase clear of the double-tap guard.
    Seconds(0.5f);
    skills->ButtonBuyForce();
    skills->ButtonBack();
    world.Step(2);
    auto* next = world.scene().FindObjectOfType<Raravedu>();
    ASSERT_NE(next, nullptr);
    // One level adds 0.5 to the walking velocity and 1 to the forward part of the throw.
    EXPECT_FLOAT_EQ(next->playerScript->velocity, walk + 0.5f);
    EXPECT_FLOAT_EQ(next->ballForce.z, launch + 1);
}

class MenuSkillsAdsTest : public MenuSkillsTest {
protected:
    // The network joins the loop before the ad component is made, and the component gets a frame
    // to start before Open loads the map.
    MenuSkillsAdsTest() {
        world.loop().AddService(&net);
        ads = world.Create("SuperADs")->AddComponent<SuperADs>();
        world.Step();
    }
    // The scene goes first, while the network is still registered. The network itself dies with
    // this class, before the base's world, so the loop must let go of it here.
    ~MenuSkillsAdsTest() override {
        world.scene().Clear();
        world.loop().RemoveService(&net);
    }
    ScriptedAdNetwork net;
    SuperADs* ads = nullptr;
};

TEST_F(MenuSkillsAdsTest, AWatchedVideoRaisesItsSkillOnceAndEndsTheVideoOffers) {
    net.rewardedAvailable = true;
    // With no coins, a level gained can only have come from the video. Force at 9 also makes the
    // grant land exactly on the cap.
    MenuSkills* skills = Open(0, 4, 9);
    EXPECT_TRUE(skills->rewardedAvailable);
    EXPECT_TRUE(skills->buttonRewardedSpeed->interactable);
    // The power button raises forceLevel: "Power" and "force" are the same skill under two names.
    skills->ButtonRewardPower();
    net.WatchRewarded();
    net.Flush();
    EXPECT_EQ(net.rewardedShows, std::vector<std::string>{"Upgrade_Power"});
    EXPECT_EQ(GameManager::forceLevel, 10);
    EXPECT_EQ(store.GetInt(keys::kForce, -1), 10);
    EXPECT_EQ(GameManager::speedLevel, 4);
    EXPECT_EQ(GameManager::coins, 0);  // a video level costs nothing
    // Speed is only at level 4, so its button closes because the showing's one video is spent, not
    // because of the cap.
    EXPECT_FALSE(skills->buttonRewardedSpeed->interactable);
    EXPECT_FALSE(skills->buttonRewardedPower->interactable);
}

TEST_F(MenuSkillsAdsTest, VideoButtonsFollowTheVideosReadiness) {
    // Set before Open, since the panel takes the readiness over when it is shown.
    net.rewardedAvailable = false;
    MenuSkills* skills = Open(0);
    EXPECT_FALSE(skills->rewardedAvailable);
    EXPECT_FALSE(skills->buttonRewardedSpeed->interactable);
    EXPECT_FALSE(skills->buttonRewardedPower->interactable);
}

}  // namespace
}  // namespace rv::match_test
