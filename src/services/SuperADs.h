// The game's one ad component: when interstitials show and with which
// placement, the banner, which placement each reward offer uses and who
// receives the grant. It lives on a persistent object made with the service
// objects of the first scene and survives scene loads.
//
// From a menu:
//   if (SuperADs* ads = SuperADs::Find()) {              // none: skip the offer
//       button->interactable = ads->CheckRewardedAvailable();
//       ads->ShowRewardedUpgradeSpeed();                  // on the button's click
//   }
//   The grant arrives later in your receiver (the switch in SuperADs.cpp's
//   GrantReward: add your purpose's case there), then RewardEffect.
// From a test: make a ScriptedAdNetwork (tests/support) before the scene's
// SuperADs is enabled; set rewardedAvailable, call ShowRewarded...(), then
// net.WatchRewarded(); net.Flush(); and check what the receiver did.
//
// Grants: a reward pays only for a rewarded video this component asked for
// and that has not paid yet; a repeated or stray reward event pays nothing.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class Raravedu;
struct AdEvent;
struct AdPlacement;
struct AdError;

class SuperADs : public Component {
public:
    enum class RewardedType : int32_t {
        noname = 0,
        End_Level_Winning = 1,
        Skip_Level = 2,
        Revive_RV = 3,
        Gift_Progression = 4,
        Gift_Claim = 5,
        Upgrade_Power = 6,
        Upgrade_Speed = 7,
        Skin_Store = 8,
        Store_CashCoins = 9,
    };

    Ref<Raravedu> control;
    bool showTestUI = false;
    bool showBannerOnStart = true;
    int currentLevel = 0;
    int adsMinLevel = 3;
    float currentInterstitialTimer = 0;
    float interstitialDelay = 20;
    float noTouchCurrentTimer = 0;
    float noTouchInterstitalDelay = 20;
    int adsPlayingMinLevel = 5;
    float playingInterstitialDelay = 25;
    int adsPlayingMinKills = 0;
    int ABvalue = 0;
    RewardedType rewardedType = RewardedType::noname;
    int giftNumber = 0;

    // The one live instance of the scene, or null.
    [[nodiscard]] static SuperADs* Find();
    // Every rewarded placement the offers use (the network's configuration).
    [[nodiscard]] static std::vector<std::string> RewardedPlacements();

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Interstitials and banner.
    void ShowIntertitial();
    void ShowIntertitialNoTouch();
    void ShowIntertitialInGame();
    void RequestInterstitital();
    void RequestBanner();
    void DestroyBanner();
    void ClearTimers();

    // Rewarded videos.
    [[nodiscard]] bool CheckRewardedAvailable() const;
    void RewardedRequest(std::string_view name);
    void ShowRewardedEndLevelWinning();
    void ShowRewardedSkipLevel();
    void ShowRewardedRevive();
    void ShowRewardedComeBackPrize();
    void ShowRewardedStoreCashCoins();
    void ShowRewardedUpgradeSpeed();
    void ShowRewardedUpgradePower();
    void ShowRewardedGiftProgression();
    void ShowRewardedGiftClaim(int num);
    void ShowRewardedSkinStore(int num);

    // Network event handlers.
    void SdkInitializationCompletedEvent();
    void RewardedVideoAdRewardedEvent(const AdPlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdShowFailedEvent(const AdError& error);
    void InterstitialAdClosedEvent();
    void InterstitialAdLoadFailedEvent(const AdError& error);

    // The in-play profile an A/B value chooses: delay (s) and minimum kills.
    struct PlayingProfile {
        float delay;
        int minKills;
    };
    [[nodiscard]] static PlayingProfile ProfileFor(int abValue);
    // The no-touch placement for a match controller in this state (none: null).
    [[nodiscard]] static const char* NoTouchPlacement(const Raravedu* match);

    // The test panel's buttons: label, rectangle as fractions of the screen
    // (x, y, width, height) and what a click does.
    struct TestButton {
        const char* label;
        float x, y, width, height;
        void (SuperADs::*onClick)();
    };
    [[nodiscard]] static const std::vector<TestButton>& TestButtons();
    void TestShowRewarded();
    void TestShowOfferwall();
    void TestLoadInterstitial();
    void TestShowInterstitial();
    void TestLoadBanner();
    void TestDestroyBanner();

    // A full-screen ad is on screen (opened and not yet closed or failed):
    // the game underneath must not take the Back key or the return from the
    // background as its own.
    [[nodiscard]] bool AdShowing() const { return adShowing_; }
    // Whether a rewarded video this component asked for is still to pay.
    [[nodiscard]] bool rewardPending() const { return rewardPending_; }
    // What the run has seen so far: interstitials opened, grants paid.
    [[nodiscard]] int interstitialsOpened() const { return interstitialsOpened_; }
    [[nodiscard]] int grants(RewardedType type) const;
    [[nodiscard]] int grantsTotal() const;

private:
    void OnAdEvent(const AdEvent& event);
    // Shows or hides the test panel as showTestUI says (needs a GPU's GUI).
    void SyncTestPanel();
    void DrawTestPanel();
    void ShowRewarded(RewardedType type, const char* placement);
    void ShowInterstitialNow(const char* placement);
    void GrantReward();

    int subscription_ = 0;
    bool rewardPending_ = false;
    bool adShowing_ = false;
    int interstitialsOpened_ = 0;
    int testPanel_ = 0;
    std::array<int, 10> grants_{};
};

}  // namespace rv
