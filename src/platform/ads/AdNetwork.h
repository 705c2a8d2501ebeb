// The ad-mediation SDK as the game sees it: interstitials, rewarded videos,
// a banner and the offerwall by placement name, their readiness, and pause
// forwarding. What happens comes back as AdEvents: a network posts them from
// wherever its SDK calls back (any thread) and they reach the subscribers on
// the main thread, in the frame loop's AfterUpdate phase, never inside one
// of the calls below. One network per run; Current() finds it.
//
// Implementations: LocalAdNetwork (the desktop's own, drawn by the game) and
// the tests' ScriptedAdNetwork; an Android mediation SDK plugs in the same
// way (README.md).
#pragma once

#include "platform/scene/FrameLoop.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// A placement as the network configures it.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

struct ImpressionData {
    std::string text;     // its short text form
    std::string allData;  // every field, as text
};

enum class BannerSize { Standard };
enum class BannerPosition { Bottom };

enum class AdEventKind {
    InitializationCompleted,
    // rewarded video
    RewardedOpened,
    RewardedClosed,
    RewardedStarted,
    RewardedEnded,
    RewardedAvailabilityChanged,  // available
    RewardedRewarded,             // placement
    RewardedShowFailed,           // error
    RewardedClicked,              // placement
    RewardedAdAvailable,          // instance
    // rewarded video, demand-only (instance)
    RewardedDemandOpened,
    RewardedDemandClosed,
    RewardedDemandLoaded,
    RewardedDemandRewarded,
    RewardedDemandClicked,
    RewardedDemandLoadFailed,  // + error
    RewardedDemandShowFailed,  // + error
    // interstitial
    InterstitialReady,
    InterstitialLoadFailed,  // error
    InterstitialShowSucceeded,
    InterstitialShowFailed,  // error
    InterstitialClicked,
    InterstitialOpened,
    InterstitialClosed,
    // interstitial, demand-only (instance)
    InterstitialDemandReady,
    InterstitialDemandClicked,
    InterstitialDemandOpened,
    InterstitialDemandClosed,
    InterstitialDemandLoadFailed,  // + error
    InterstitialDemandShowFailed,  // + error
    // banner
    BannerLoaded,
    BannerLoadFailed,  // error
    BannerClicked,
    BannerScreenPresented,
    BannerScreenDismissed,
    BannerLeftApplication,
    // offerwall
    OfferwallOpened,
    OfferwallClosed,
    OfferwallShowFailed,           // error
    OfferwallCredited,             // credits: "credits", "totalCredits"
    OfferwallCreditsFailed,        // error
    OfferwallAvailabilityChanged,  // available
    // impressions
    ImpressionSucceeded,  // impression
    ImpressionDataReady,  // impression
};

// The kind's name, for log lines.
[[nodiscard]] const char* AdEventName(AdEventKind kind);

// One event; only the members its kind names are meaningful.
struct AdEvent {
    AdEventKind kind = AdEventKind::InitializationCompleted;
    AdPlacement placement;
    AdError error;
    std::string instance;
    bool available = false;
    std::map<std::string, int> credits;
    ImpressionData impression;
};

class AdNetwork : public EngineService {
public:
    using Handler = std::function<void(const AdEvent&)>;

    AdNetwork();
    ~AdNetwork() override;
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // The run's network; null when the run has none.
    [[nodiscard]] static AdNetwork* Current();

    virtual void ValidateIntegration() = 0;  // a report in the log
    [[nodiscard]] virtual std::string PluginVersion() const = 0;
    // An InitializationCompleted event follows once the network is up.
    virtual void Init(std::string_view appKey) = 0;

    [[nodiscard]] virtual bool IsInterstitialReady() const = 0;
    // InterstitialReady or InterstitialLoadFailed follows.
    virtual void LoadInterstitial() = 0;
    // No placement: the network's default. Opened and Closed, or ShowFailed, follow.
    virtual void ShowInterstitial(std::optional<std::string> placement) = 0;

    // Shows by itself once loaded.
    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DestroyBanner() = 0;

    [[nodiscard]] virtual std::optional<AdPlacement> GetPlacementInfo(
        std::string_view placementName) const = 0;
    [[nodiscard]] virtual bool IsRewardedVideoAvailable() const = 0;
    // Rewarded and Closed follow when watched to the end; Closed alone when not.
    virtual void ShowRewardedVideo(std::optional<std::string> placement) = 0;

    [[nodiscard]] virtual bool IsOfferwallAvailable() const = 0;
    virtual void ShowOfferwall() = 0;

    virtual void OnApplicationPause(bool paused) = 0;

    // Returns an id for Unsubscribe. Handlers may subscribe or unsubscribe
    // while an event is delivered; a handler removed then is not called again.
    int Subscribe(Handler handler);
    void Unsubscribe(int id);

    // Queues an event for the main thread; safe from any thread.
    void Post(AdEvent event);
    // Delivers the queued events in order (events posted meanwhile wait for
    // the next delivery). The frame loop calls it after Update.
    void DeliverEvents();
    void AfterUpdate() override;

private:
    struct Subscriber {
        int id;
        Handler handler;
    };
    std::mutex queueMutex_;
    std::vector<AdEvent> queue_;
    std::vector<Subscriber> subscribers_;
    int nextId_ = 1;
    AdNetwork* previous_ = nullptr;
};

}  // namespace rv
