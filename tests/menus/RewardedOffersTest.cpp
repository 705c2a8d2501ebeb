// The bonus, the comeback prize, the gift and the skins paid through the ad
// component: each video watched pays once, into the right receiver.
#include "../match/MatchFixture.h"
#include "../support/ScriptedAdNetwork.h"

#include "menus/BonusMultiply.h"
#include "menus/GiftControl.h"
#include "menus/MenuSkins.h"
#include "platform/storage/WallClock.h"
#include "platform/ui/Button.h"
#include "progress/InstallStamp.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"
#include "services/SuperADs.h"

#include <chrono>

namespace rv::match_test {
namespace {

using namespace std::chrono_literals;

class RewardedOffersTest : public MatchTest {
protected:
    RewardedOffersTest() {
        Maps maps;
        maps.maps.resize(4);
        Maps::SetShared(maps);
        // The network joins the loop before the component that asks it for videos exists, and one
        // step lets that component start before a test loads its scene.
        world.loop().AddService(&net);
        ads = world.Create("SuperADs")->AddComponent<SuperADs>();
        world.Step();
        net.rewardedAvailable = true;
    }
    ~RewardedOffersTest() override {
        // The network is a member of this class and is destroyed before the world in the base
        // class. The scene has to be emptied and the service removed while it still exists, or the
        // loop would keep a pointer to a dead object.
        world.scene().Clear();
        world.loop().RemoveService(&net);
        WallClock::SetForTests({});
    }
    // Watches the video just asked for; the network reports the reward twice.
    void WatchTwice() {
        net.WatchRewarded();
        // The second report comes after the claim has been paid, so every test that uses this
        // helper also checks that a repeat adds nothing.
        net.Reward("Again");
        net.Flush();
    }

    ScriptedAdNetwork net;
    SuperADs* ads = nullptr;
};

TEST_F(RewardedOffersTest, TheBonusPaysOnceAndOpensTheGifts) {
    Play(Scenario(1, 30));  // 1210 points: 12 coins
    control->DeadEnemy(enemies[0]->gameObject());
    Seconds(4.9f);
    EXPECT_TRUE(menu->buttonClainBonus->GetComponent<Button>()->interactable);
    // The multiplier is fixed at 3 without waiting for the bar, so the claim pays 12 × 3 = 36.
    menu->multiplier->Multiply3();
    world.Step();
    const int before = GameManager::coins;
    menu->ButtonClaimBonus();
    WatchTwice();
    EXPECT_EQ(GameManager::coins, before + 36);
    EXPECT_TRUE(menu->menuGift->activeSelf());
    EXPECT_TRUE(menu->rewardEffect->activeSelf());
}

TEST_F(RewardedOffersTest, AClosedVideoPaysNothingAndLeavesTheBarFrozen) {
    Play(Scenario(1, 30));
    control->DeadEnemy(enemies[0]->gameObject());
    // Six seconds go past the last step of the count, so the whole panel is up.
    Seconds(6);
    const int before = GameManager::coins;
    menu->ButtonClaimBonus();
    net.AbandonRewarded();
    net.Flush();
    EXPECT_EQ(GameManager::coins, before);
    EXPECT_TRUE(menu->menuFinished->activeSelf());
    // With no reward coming, the button that declines the bonus has to stay, as it is the way on
    // to the gifts.
    EXPECT_TRUE(menu->buttonNoBonus->activeSelf());
}

TEST_F(RewardedOffersTest, TheComebackPrizeWaitsForAVideoThenPaysFifty) {
    const WallClock::TimePoint now = WallClock::TimePoint(std::chrono::hours(480000));
    WallClock::SetForTests([now] { return now; });
    // One hour is well past the five minutes needed, so the prize is due as soon as the scene
    // loads.
    store.SetString(keys::kInstall, InstallStamp::EncodeText(now - 1h));
    // No video is ready when the panel opens, so the claim button must be off and the loading
    // picture on.
    net.rewardedAvailable = false;
    Load();
    Seconds(2);
    ASSERT_TRUE(menu->menuComebackPrize->activeSelf());
    EXPECT_FALSE(menu->buttonClaimPrize->interactable);
    EXPECT_TRUE(menu->imageLoadingRV->activeSelf());
    net.rewardedAvailable = true;
    // The menu keeps looking for a video while it waits, so one that turns up later switches the
    // button on within 0.2 s and ends the wait.
    Seconds(0.2f);
    EXPECT_TRUE(menu->buttonClaimPrize->interactable);
    EXPECT_FALSE(menu->imageLoadingRV->activeSelf());
    EXPECT_FALSE(menu->waitPrizeReady);

    const int before = GameManager::coins;
    menu->ButtonClaimPassiveBonus();
    WatchTwice();
    EXPECT_EQ(GameManager::coins, before + 50);
    EXPECT_FALSE(menu->menuComebackPrize->activeSelf());
}

TEST_F(RewardedOffersTest, OpeningAGiftClaimsItsSkinAndWearsIt) {
    store.SetInt(keys::kGiftLevel, 3);
    // A visit to the gift panel adds 0.2, so 0.8 becomes a full gift and the open button appears.
    store.SetFloat(keys::kGiftPercent, 0.8f);
    Load();
    menu->MenuGift();
    Seconds(10);
    auto* gift = menu->menuGift->GetComponent<GiftControl>();
    ASSERT_TRUE(gift->buttonOpenGift->activeSelf());
    gift->ButtonGiftClaim();
    WatchTwice();
    // Gift level 3 sets the flag at position 3, counted from 0, next to the first flag, which is
    // set from the start. Skins are numbered from 1, so the one worn is 4.
    EXPECT_EQ(store.GetString(keys::kGiftClaim, ""), "1001000");
    EXPECT_EQ(store.GetInt(keys::kSkin, 0), 4);
    EXPECT_TRUE(gift->buttonContinue->activeSelf());
    EXPECT_FALSE(gift->buttonOpenGift->activeSelf());
}

TEST_F(RewardedOffersTest, ASpeedUpByVideoFillsHalfMore) {
    Load();
    menu->MenuGift();
    Seconds(9.2f);
    auto* gift = menu->menuGift->GetComponent<GiftControl>();
    gift->ButtonAccelerateGift();
    WatchTwice();
    Seconds(20.2f);
    // The visit gives 0.2 and the video 0.5 more, which makes 0.7. That is short of full, so the
    // panel offers to continue instead of opening the gift.
    EXPECT_FLOAT_EQ(store.GetFloat(keys::kGiftPercent, 0), 0.7f);
    EXPECT_TRUE(gift->buttonContinue->activeSelf());
}

TEST_F(RewardedOffersTest, ASkinClaimedInTheSkinPanelIsWorn) {
    store.SetInt(keys::kGiftLevel, 3);
    Load();
    menu->MenuSkins();
    world.Step();
    auto* skins = menu->menuSkins->GetComponent<MenuSkins>();
    ASSERT_TRUE(skins->buttonClaim[1]->activeSelf());
    EXPECT_TRUE(skins->buttonClaim[1]->GetComponent<Button>()->interactable);
    // The argument counts from 0: index 1 sets the second flag and wears skin 2.
    skins->ButtonClaimGift(1);
    WatchTwice();
    EXPECT_EQ(store.GetString(keys::kGiftClaim, ""), "1100000");
    EXPECT_EQ(store.GetInt(keys::kSkin, 0), 2);
    // Once claimed, the skin's own button takes over from the claim button, so it can be worn
    // again without another video.
    EXPECT_TRUE(skins->buttonSkin[1]->interactable);
    EXPECT_FALSE(skins->buttonClaim[1]->activeSelf());
}

}  // namespace
}  // namespace rv::match_test
