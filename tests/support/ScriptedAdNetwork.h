// An ad network a test drives by hand: it records every call the game makes
// and sends only the events the test asks for. Events wait in the queue
// until Flush() (or the frame loop's AfterUpdate, when the test adopts it
// into a world's engine), like a real network's callbacks.
//
//   ScriptedAdNetwork net;                 // becomes AdNetwork::Current()
//   net.rewardedAvailable = true;
//   ads->ShowRewardedRevive();             // the game asks for a video
//   net.WatchRewarded();                   // opened, rewarded, closed
//   net.Flush();                           // delivered: the grant runs
//   EXPECT_EQ(net.rewardedShows, std::vector<std::string>{"Revive_RV"});
#pragma once

#include "platform/ads/AdNetwork.h"

#include <optional>
#include <string>
#include <vector>

namespace rv {

class ScriptedAdNetwork final : public AdNetwork {
public:
    // What the game sees when it asks.
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    bool offerwallAvailable = false;
    std::vector<AdPlacement> placements;

    // What the game asked for ("" for a show without placement).
    int validations = 0;
    std::vector<std::string> initKeys;
    int interstitialLoads = 0;
    std::vector<std::string> interstitialShows;
    std::vector<std::string> rewardedShows;
    int bannerLoads = 0;
    int bannerDestroys = 0;
    int offerwallShows = 0;
    std::vector<bool> pauses;

    void ValidateIntegration() override { ++validations; }
    [[nodiscard]] std::string PluginVersion() const override { return "scripted-1"; }
    void Init(std::string_view appKey) override { initKeys.emplace_back(appKey); }
    [[nodiscard]] bool IsInterstitialReady() const override { return interstitialReady; }
    void LoadInterstitial() override { ++interstitialLoads; }
    void ShowInterstitial(std::optional<std::string> placement) override;
    void LoadBanner(BannerSize, BannerPosition) override { ++bannerLoads; }
    void DestroyBanner() override { ++bannerDestroys; }
    [[nodiscard]] std::optional<AdPlacement> GetPlacementInfo(
        std::string_view placementName) const override;
    [[nodiscard]] bool IsRewardedVideoAvailable() const override { return rewardedAvailable; }
    void ShowRewardedVideo(std::optional<std::string> placement) override;
    [[nodiscard]] bool IsOfferwallAvailable() const override { return offerwallAvailable; }
    void ShowOfferwall() override { ++offerwallShows; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }

    // Scripted events, queued until Flush().
    void Send(AdEventKind kind);
    void CompleteInit() { Send(AdEventKind::InitializationCompleted); }
    // The last rewarded video shown, watched to the end: opened, rewarded, closed.
    void WatchRewarded();
    // The last rewarded video shown, closed early: opened, closed, no reward.
    void AbandonRewarded();
    // A reward event alone, with this placement (a stray or repeated reward).
    void Reward(std::string placementName = "Stray");
    void CloseInterstitial() { Send(AdEventKind::InterstitialClosed); }
    void Flush() { DeliverEvents(); }

private:
    std::string lastRewardedPlacement_;
};

}  // namespace rv
