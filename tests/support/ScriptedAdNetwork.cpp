/*
 * Records shows as the game asks for them and turns the test's script into queued events. Nothing
 * reaches the game from inside these calls, so several events can be lined up and then delivered
 * in the order they were posted.
 */
#include "ScriptedAdNetwork.h"

namespace rv {

void ScriptedAdNetwork::ShowInterstitial(std::optional<std::string> placement) {
    interstitialShows.push_back(placement.value_or(""));
}

std::optional<AdPlacement> ScriptedAdNetwork::GetPlacementInfo(
    std::string_view placementName) const {
    // The first entry with the name wins if a test lists it twice.
    for (const AdPlacement& p : placements) {
        if (p.placementName == placementName) {
            return p;
        }
    }
    return std::nullopt;
}

void ScriptedAdNetwork::ShowRewardedVideo(std::optional<std::string> placement) {
    // Kept so that a watched video is rewarded under the placement it was shown with.
    lastRewardedPlacement_ = placement.value_or("");
    rewardedShows.push_back(lastRewardedPlacement_);
}

void ScriptedAdNetwork::Send(AdEventKind kind) {
    AdEvent event;
    event.kind = kind;
    Post(std::move(event));
}

void ScriptedAdNetwork::WatchRewarded() {
    Send(AdEventKind::RewardedOpened);
    Reward(lastRewardedPlacement_);
    Send(AdEventKind::RewardedClosed);
}

void ScriptedAdNetwork::AbandonRewarded() {
    Send(AdEventKind::RewardedOpened);
    Send(AdEventKind::RewardedClosed);
}

void ScriptedAdNetwork::Reward(std::string placementName) {
    AdEvent event;
    event.kind = AdEventKind::RewardedRewarded;
    event.placement = {std::move(placementName), "Coins", 1};
    Post(std::move(event));
}

}  // namespace rv
