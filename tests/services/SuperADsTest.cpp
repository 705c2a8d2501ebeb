// The ad component against a scripted network: which placement each request
// carries, when the timers fire, where a grant goes, and what a network that
// misbehaves (repeated or stray rewards, no answer) cannot make it do.
#include "services/SuperADs.h"

#include "../match/MatchFixture.h"
#include "../platform/storage/TempFolder.h"
#include "../support/ScriptedAdNetwork.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace rv::match_test {
namespace {

using Strings = std::vector<std::string>;

// The network is a member of this class and the world belongs to the base, so the network is
// destroyed first. The destructor therefore clears the scene while the network still exists and
// then takes it out of the loop, which would otherwise keep a dangling pointer.
class SuperADsTest : public MatchTest {
protected:
    SuperADsTest() {
        world.loop().AddService(&net);
        // Made before the map, as the loader scene makes it.
        ads = world.Create("SuperADs")->AddComponent<SuperADs>();
        // One frame lets the component start, so the network has been validated and given its key
        // before a test body begins. Initialisation is not complete yet: that takes an event the
        // test sends.
        world.Step();
    }
    ~SuperADsTest() override {
        world.scene().Clear();
        world.loop().RemoveService(&net);
    }
    // A map at build index `index` with a match in `mode` (no enemy to end it).
    void MapIn(int index, Raravedu::Mode mode) {
        Load(Scenario(0), index);
        control->mode = mode;
    }

    ScriptedAdNetwork net;
    SuperADs* ads = nullptr;
};

TEST_F(SuperADsTest, StartsTheNetworkWithTheBuildsKeyAndSurvivesTheMapLoad) {
    EXPECT_EQ(net.validations, 1);
    ASSERT_EQ(net.initKeys.size(), 1u);
    const std::string& key = net.initKeys[0];
    // Checks the shape of the key, nine lowercase hexadecimal digits, and not its value.
    EXPECT_EQ(key.size(), 9u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    Load(Scenario(1), 2);
    EXPECT_EQ(SuperADs::Find(), ads);
    EXPECT_EQ(ads->currentLevel, 2);  // written by the screens' start
}

// ---- initialisation and the in-play profile ----------------------------------------------

struct ProfileCase {
    // Without a remote value the component is expected to settle on 20; otherwise `ab` repeats the
    // remote number.
    std::optional<int> remote;  // "midlevelV2"; none: absent
    int ab;
    float delay;
    int minKills;
};

TEST_F(SuperADsTest, InitialisationChoosesTheInPlayProfileFromTheRemoteValue) {
    // Value 1 gives 50 seconds and no kills, value 2 gives 240 seconds and two kills. An absent
    // value and the unknown 7 both end in the 25 second, two kill profile, though `ABvalue` still
    // reports 20 and 7.
    const ProfileCase cases[] = {
        {std::nullopt, 20, 25, 2}, {1, 1, 50, 0}, {2, 2, 240, 2}, {7, 7, 25, 2}};
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.ab);
        // A new folder for each case, so the case without a remote value finds no file left by
        // another.
        testing::TempFolder folder;
        const auto settings = folder / "publisher.json";
        if (c.remote) {
            std::ofstream(settings) << R"({"remote": {"midlevelV2": )" << *c.remote << "}}";
        }
        // Not passed to anyone: the component finds it by itself, so it has to be alive when the
        // completion event is delivered by the flush.
        PublisherSdk sdk(settings);
        net.bannerLoads = 0;
        net.interstitialLoads = 0;
        net.CompleteInit();
        net.Flush();
        EXPECT_EQ(ads->ABvalue, c.ab);
        EXPECT_FLOAT_EQ(ads->playingInterstitialDelay, c.delay);
        EXPECT_EQ(ads->adsPlayingMinKills, c.minKills);
        // These three are the same in every case; the remote value moves only the in-play delay
        // and the kill count.
        EXPECT_FLOAT_EQ(ads->interstitialDelay, 25);
        EXPECT_EQ(ads->adsMinLevel, 3);
        EXPECT_EQ(ads->adsPlayingMinLevel, 5);
        EXPECT_EQ(net.bannerLoads, 1);
        EXPECT_EQ(net.interstitialLoads, 1);
    }
}

TEST_F(SuperADsTest, TheMatchCopiesTheInPlaySettingsAtItsStart) {
    // Set before the load, since the match takes its copies as it starts.
    ads->playingInterstitialDelay = 50;
    ads->adsPlayingMinKills = 2;
    ads->adsMinLevel = 4;
    ads->adsPlayingMinLevel = 6;
    Load(Scenario(1), 2);
    EXPECT_FLOAT_EQ(control->playingAdsDelay, 50);
    EXPECT_EQ(control->adsPlayingMinKills, 2);
    EXPECT_EQ(control->adsMinLevel, 4);
    EXPECT_EQ(control->adsPlayingMinLevel, 6);
}

// ---- interstitial routes -----------------------------------------------------------------

TEST_F(SuperADsTest, BetweenLevelsWaitsForTheDelayAndAReadyInterstitial) {
    net.interstitialReady = true;
    // A ready ad is not enough at 24.9 of 25 seconds.
    ads->currentInterstitialTimer = 24.9f;
    ads->interstitialDelay = 25;
    ads->ShowIntertitial();
    EXPECT_TRUE(net.interstitialShows.empty());

    net.interstitialReady = false;
    // Exactly 25 passes the delay, so this try gets as far as the readiness check. It asks for a
    // load, and since the timer is not reset the next call can show at once.
    ads->currentInterstitialTimer = 25;
    const int loads = net.interstitialLoads;
    ads->ShowIntertitial();
    EXPECT_TRUE(net.interstitialShows.empty());
    EXPECT_EQ(net.interstitialLoads, loads + 1);
    EXPECT_FLOAT_EQ(ads->currentInterstitialTimer, 25);  // kept for the next try

    net.interstitialReady = true;
    ads->noTouchCurrentTimer = 4;
    ads->ShowIntertitial();
    EXPECT_EQ(net.interstitialShows, Strings{"BetweenLevelsBeforeRv"});
    // Reset by the show itself, as no closing event has been sent. The idle timer is left alone on
    // this route.
    EXPECT_FLOAT_EQ(ads->currentInterstitialTimer, 0);
    EXPECT_FLOAT_EQ(ads->noTouchCurrentTimer, 4);
}

TEST_F(SuperADsTest, AFreshRunShowsNothingAtTheStartOfMapThree) {
    net.interstitialReady = true;
    // The component is only moments old, so the timer between levels has not reached its delay
    // even though an ad is ready.
    Load(Scenario(1), 3);
    EXPECT_TRUE(net.interstitialShows.empty());
}

// One idle screen and the placement its attempt should carry.
struct NoTouchCase {
    int map;
    std::optional<Raravedu::Mode> mode;  // none: no match controller
    const char* placement;               // null: no attempt
};

TEST_F(SuperADsTest, NoTouchAttemptsCarryThePlacementOfTheScreen) {
    // A match in play has its own placement, the other modes tried share one, and a scene without
    // a match uses the default. Map 2 is too early for an attempt at all.
    const NoTouchCase cases[] = {
        {3, Raravedu::Mode::play, "NoTouchPlaytime"},
        {3, Raravedu::Mode::intro, "NoTouchBetweenLevels"},
        {4, Raravedu::Mode::lose, "NoTouchBetweenLevels"},
        {3, std::nullopt, "DefaultInterstitial"},
        {2, Raravedu::Mode::play, nullptr},
    };
    net.interstitialReady = true;
    for (const NoTouchCase& c : cases) {
        SCOPED_TRACE(c.map);
        net.interstitialShows.clear();
        if (c.mode) {
            MapIn(c.map, *c.mode);
        } else {
            // Clearing the scene destroys the component too, so a new one is made and `ads` is
            // pointed at it before anything uses the old address.
            world.scene().Clear();
            ads = world.Create("SuperADs")->AddComponent<SuperADs>();
        }
        // The screens write this when a map loads, but the case without a match has no screens, so
        // it is set by hand.
        ads->currentLevel = c.map;
        ads->noTouchCurrentTimer = 0;
        // Just over the idle limit of about 20 seconds.
        world.StepSeconds(20.5f);
        if (!c.placement) {
            EXPECT_TRUE(net.interstitialShows.empty());
            // On an early map the idle timer does not merely fail to trigger, it never counts up.
            EXPECT_FLOAT_EQ(ads->noTouchCurrentTimer, 0);
            continue;
        }
        ASSERT_FALSE(net.interstitialShows.empty());
        // Only the first show is compared, because a later one in the same stretch could come from
        // another route.
        EXPECT_EQ(net.interstitialShows[0], c.placement);
    }
}

TEST_F(SuperADsTest, ATouchHeldDownKeepsTheNoTouchTimerAtZero) {
    net.interstitialReady = true;
    MapIn(3, Raravedu::Mode::intro);
    world.TouchDown({10, 10});
    world.StepSeconds(25);
    // The held touch pins the idle timer alone; the timer between levels has gone on counting
    // through the same 25 seconds.
    EXPECT_FLOAT_EQ(ads->noTouchCurrentTimer, 0);
    EXPECT_TRUE(net.interstitialShows.empty());
    EXPECT_GT(ads->currentInterstitialTimer, 24.0f);
    world.TouchUp({10, 10});
    // Idle time starts from the release, so a full wait is needed before the attempt.
    world.StepSeconds(20.5f);
    EXPECT_EQ(net.interstitialShows, Strings{"NoTouchBetweenLevels"});
}

TEST_F(SuperADsTest, AnAttemptWithNoAdReadyStillRestartsTheIdleCount) {
    MapIn(3, Raravedu::Mode::intro);
    world.StepSeconds(20.5f);
    EXPECT_TRUE(net.interstitialShows.empty());
    // Without a restart the timer would stand near 20.5. A value below 1 shows that the attempt
    // was made and counted even though no ad could be shown.
    EXPECT_LT(ads->noTouchCurrentTimer, 1.0f);
    EXPECT_GT(net.interstitialLoads, 0);
}

TEST_F(SuperADsTest, TheInPlayCountdownEndsInThePlaytimeInterstitial) {
    net.interstitialReady = true;
    // Both settings must precede the load to be copied into the match. Ten seconds keeps the run
    // short, and zero kills lets the countdown finish in a scenario without enemies.
    ads->playingInterstitialDelay = 10;
    ads->adsPlayingMinKills = 0;
    Load(Scenario(0), 5);
    menu->ButtonStart();
    // Level 0 is below the first map with idle attempts, so a show after 10.5 seconds can come
    // only from the match's countdown.
    ads->currentLevel = 0;  // the idle route out of the way
    world.StepSeconds(10.5f);
    EXPECT_EQ(net.interstitialShows, Strings{"PlaytimeTimer"});
    // The countdown starts over after the show, leaving roughly the half second beyond 10.
    EXPECT_LT(control->playingAdsTimer, 1.0f);
}

TEST_F(SuperADsTest, ClosingAnyAdRestartsTheTimersAndTheMatchCountdown) {
    MapIn(5, Raravedu::Mode::play);
    for (AdEventKind kind : {AdEventKind::InterstitialClosed, AdEventKind::RewardedClosed,
                             AdEventKind::InterstitialDemandClosed,
                             AdEventKind::RewardedDemandClosed, AdEventKind::OfferwallClosed}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // All three start away from zero, so a zero afterwards is the work of the event.
        control->playingAdsTimer = 12;
        ads->currentInterstitialTimer = 30;
        ads->noTouchCurrentTimer = 8;
        net.Send(kind);
        // Delivers the event without stepping a frame, so no frame time is added and the timers
        // can be compared with exactly zero.
        net.Flush();
        EXPECT_FLOAT_EQ(control->playingAdsTimer, 0);
        EXPECT_FLOAT_EQ(ads->currentInterstitialTimer, 0);
        EXPECT_FLOAT_EQ(ads->noTouchCurrentTimer, 0);
    }
}

TEST_F(SuperADsTest, ALoadFailureAsksForTheNextLoadAtOnce) {
    const int loads = net.interstitialLoads;
    net.Send(AdEventKind::InterstitialLoadFailed);
    net.Flush();
    // The new request is made while the failure is being handled; no frame passes and no retry
    // delay is involved.
    EXPECT_EQ(net.interstitialLoads, loads + 1);
}

TEST_F(SuperADsTest, PauseIsForwardedToTheNetwork) {
    world.scene().SendApplicationPause(true);
    world.scene().SendApplicationPause(false);
    EXPECT_EQ(net.pauses, (std::vector<bool>{true, false}));
}

// ---- rewarded videos ----------------------------------------------------------------------

struct OfferCase {
    void (*ask)(SuperADs&);
    SuperADs::RewardedType type;
    const char* placement;
    int gift;
};

TEST_F(SuperADsTest, EachOfferAsksForItsPlacementAndRemembersItsPurpose) {
    using T = SuperADs::RewardedType;
    // The come-back prize borrows the placement of the winning offer but leaves `noname` as its
    // purpose, so the placement alone does not tell what a reward is for. Only the claim and the
    // skin store pass a gift number.
    const OfferCase cases[] = {
        {[](SuperADs& a) { a.ShowRewardedEndLevelWinning(); }, T::End_Level_Winning,
         "End_Level_Winning", 0},
        {[](SuperADs& a) { a.ShowRewardedSkipLevel(); }, T::Skip_Level, "Skip_Level", 0},
        {[](SuperADs& a) { a.ShowRewardedRevive(); }, T::Revive_RV, "Revive_RV", 0},
        {[](SuperADs& a) { a.ShowRewardedComeBackPrize(); }, T::noname, "End_Level_Winning", 0},
        {[](SuperADs& a) { a.ShowRewardedStoreCashCoins(); }, T::Store_CashCoins, "Store_CashCoins",
         0},
        {[](SuperADs& a) { a.ShowRewardedUpgradeSpeed(); }, T::Upgrade_Speed, "Upgrade_Speed", 0},
        {[](SuperADs& a) { a.ShowRewardedUpgradePower(); }, T::Upgrade_Power, "Upgrade_Power", 0},
        {[](SuperADs& a) { a.ShowRewardedGiftProgression(); }, T::Gift_Progression,
         "Gift_Progression", 0},
        {[](SuperADs& a) { a.ShowRewardedGiftClaim(4); }, T::Gift_Claim, "Gift_Claim", 4},
        {[](SuperADs& a) { a.ShowRewardedSkinStore(2); }, T::Skin_Store, "Skin_Store", 2},
    };
    net.rewardedAvailable = true;
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.placement);
        net.rewardedShows.clear();
        // Cleared so that the 4 or 2 of one offer cannot be mistaken for the result of the next.
        ads->giftNumber = 0;
        c.ask(*ads);
        EXPECT_EQ(net.rewardedShows, Strings{c.placement});
        EXPECT_EQ(ads->rewardedType, c.type);
        EXPECT_EQ(ads->giftNumber, c.gift);
    }
}

TEST_F(SuperADsTest, AWatchedReviveVideoRevivesOnceAndShowsTheRewardEffect) {
    MapIn(2, Raravedu::Mode::dead);
    LogCounter revived("<CTRL> PlayerRevive !");
    net.rewardedAvailable = true;
    ads->currentInterstitialTimer = 9;
    ads->ShowRewardedRevive();
    net.WatchRewarded();
    // Queued behind opened, rewarded and closed. The first reward uses up the pending grant, so
    // this one finds nothing to pay.
    net.Reward("Revive_RV");  // the network says it twice
    net.Flush();
    EXPECT_EQ(revived.count, 1);
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    EXPECT_TRUE(menu->rewardEffect->activeSelf());
    // Brought from 9 to zero by the closing event that ends the video.
    EXPECT_FLOAT_EQ(ads->currentInterstitialTimer, 0);
    EXPECT_FALSE(ads->rewardPending());
}

TEST_F(SuperADsTest, NoVideoWatchedMeansNoGrant) {
    MapIn(2, Raravedu::Mode::dead);
    LogCounter revived("<CTRL> PlayerRevive !");
    LogCounter refused("nothing granted");
    // The purpose is set by hand to show that it does not suffice: a grant also needs a video that
    // was asked for.
    ads->rewardedType = SuperADs::RewardedType::Revive_RV;
    net.Reward();  // stray: no video was shown
    net.Flush();
    net.rewardedAvailable = true;
    ads->ShowRewardedRevive();
    net.AbandonRewarded();  // closed before the end
    // Closing without a reward ends the claim, so a reward that arrives after it is refused
    // although it follows a real request.
    net.Reward();           // and a late reward for it
    net.Flush();
    ads->ShowRewardedRevive();
    // A failed show ends the claim in the same way.
    net.Send(AdEventKind::RewardedShowFailed);
    net.Reward();
    net.Flush();
    EXPECT_EQ(revived.count, 0);
    // One refusal for each of the three stray, late and failed-show rewards.
    EXPECT_EQ(refused.count, 3);
    EXPECT_NE(control->mode, Raravedu::Mode::play);
}

TEST_F(SuperADsTest, SkipGoesToTheScreensAndAnAbsentReceiverIsSkipped) {
    Load(Scenario(1), 2);
    LogCounter skipped("<MENU> RewardSkipLevel ");
    net.rewardedAvailable = true;
    ads->ShowRewardedSkipLevel();
    net.WatchRewarded();
    net.Flush();
    EXPECT_EQ(skipped.count, 1);

    world.Step();  // the next map loads; the component goes with it
    EXPECT_EQ(SuperADs::Find(), ads);

    // No screens: the grant finds no receiver and nothing breaks.
    world.scene().Destroy(world.scene().FindObjectOfType<RaraveduMenu>()->gameObject());
    // The destruction takes effect with the frame, so the lookup is checked after it.
    world.Step();
    ASSERT_EQ(world.scene().FindObjectOfType<RaraveduMenu>(), nullptr);
    ads->ShowRewardedSkipLevel();
    net.WatchRewarded();
    net.Flush();
    EXPECT_EQ(skipped.count, 1);
    // The claim is settled even though nobody received it, so it cannot be paid out later to other
    // screens.
    EXPECT_FALSE(ads->rewardPending());
}

// ---- the screens' offers -----------------------------------------------------------------

TEST_F(SuperADsTest, TheLosePanelsOffersFollowTheVideosReadiness) {
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        net.rewardedAvailable = ready;
        net.rewardedShows.clear();
        Play(Scenario(1, 1));
        menu->MenuLose(3);
        // The panel brings its buttons in after a delay; 2.6 seconds is enough for the skip button
        // to be active.
        Seconds(2.6f);
        ASSERT_TRUE(menu->buttonSkipLevel->activeSelf());
        EXPECT_EQ(menu->buttonRevive->GetComponent<Button>()->interactable, ready);
        EXPECT_EQ(menu->buttonSkipLevel->GetComponent<Button>()->interactable, ready);
        // Calling the handlers directly goes past `interactable`, so both requests reach the
        // network in both passes. The disabled button is what holds the player back, not the
        // request.
        menu->ButtonRevive();
        menu->ButtonSkipLevel();
        EXPECT_EQ(net.rewardedShows, (Strings{"Revive_RV", "Skip_Level"}));
    }
}

TEST_F(SuperADsTest, TheVersionLabelEndsInTheABValue) {
    ads->ABvalue = 20;
    Load(Scenario(1), 2);
    world.Step();
    // The value follows the version directly, with no separator.
    EXPECT_EQ(menu->textVersion->text, menu->version + "20");
}

TEST_F(SuperADsTest, WhileAnAdCoversTheScreenBackIsNotTheMatchsPause) {
    Play(Scenario(0, 1));
    net.Send(AdEventKind::InterstitialOpened);
    net.Flush();
    // Set by the opened event and cleared by the closed one, so each must be delivered before the
    // screen's reaction is tested.
    EXPECT_TRUE(ads->AdShowing());
    world.Key(Key::Escape);
    world.Step();
    // Covers the second way into the pause menu: the application being paused and resumed while
    // the ad is up.
    world.scene().SendApplicationPause(true);
    world.scene().SendApplicationPause(false);
    EXPECT_FALSE(menu->menuPause->activeSelf());
    net.CloseInterstitial();
    net.Flush();
    EXPECT_FALSE(ads->AdShowing());
    // The same key now opens the menu, which proves that the ad was what blocked it before.
    world.Key(Key::Escape);
    world.Step();
    EXPECT_TRUE(menu->menuPause->activeSelf());
}

// ---- the test panel ----------------------------------------------------------------------

TEST_F(SuperADsTest, TheTestPanelsButtonsAskTheNetworkDirectly) {
    const auto& buttons = SuperADs::TestButtons();
    ASSERT_EQ(buttons.size(), 6u);
    EXPECT_STREQ(buttons[3].label, "Show Interstitial");
    EXPECT_FLOAT_EQ(buttons[3].x, 0.55f);
    EXPECT_FLOAT_EQ(buttons[3].y, 0.35f);
    // A lambda cannot capture a member by copy, so the pointer is put in a local first.
    SuperADs* panelOwner = ads;
    // Looks the button up by label and calls its member function on the component. An unknown
    // label does nothing, so a misspelt one would pass unnoticed here.
    const auto click = [panelOwner](const char* label) {
        for (const auto& b : SuperADs::TestButtons()) {
            if (std::string(b.label) == label) {
                (panelOwner->*b.onClick)();
            }
        }
    };
    click("Show Interstitial");  // none ready: only logged
    click("Show Rewarded Video");
    EXPECT_TRUE(net.interstitialShows.empty());
    EXPECT_TRUE(net.rewardedShows.empty());
    net.interstitialReady = true;
    net.rewardedAvailable = true;
    click("Show Interstitial");
    click("Load Interstitial");
    click("Load Banner");
    click("Destroy Banner");
    click("Show Offerwall");
    // One entry for two clicks, since the first found no ad ready. The panel names no placement,
    // which the network records as an empty string.
    EXPECT_EQ(net.interstitialShows, Strings{""});
    EXPECT_EQ(net.bannerDestroys, 1);
    EXPECT_EQ(net.offerwallShows, 0);  // none available

    // A video from the panel is a video watched: paid by the last purpose.
    MapIn(2, Raravedu::Mode::dead);
    LogCounter revived("<CTRL> PlayerRevive !");
    // The panel's button sets no purpose of its own, so the one stored here decides that the
    // reward is a revive.
    ads->rewardedType = SuperADs::RewardedType::Revive_RV;
    click("Show Rewarded Video");
    EXPECT_EQ(net.rewardedShows, Strings{""});
    net.WatchRewarded();
    net.Flush();
    EXPECT_EQ(revived.count, 1);
}

}  // namespace
}  // namespace rv::match_test
