// The desktop's own ad network: ads load after a latency, fill or fail as
// its settings say, and show as full-screen "test ad" cards the interface
// draws itself: the placement name, a countdown on the frame loop's clock
// (simulated time in headless runs) and a close button once it ends. A
// rewarded card pays only when watched to the end; its early close button
// pays nothing. The banner is a strip at the bottom of the safe area that
// the screens' canvases leave room for (Screen::ReserveBottom).
//
// While a card shows, the game's time scale is held at 0, as a phone holds
// the game behind an ad, and restored when it closes.
//
// Modes: fill (loads fill with fillRate), nofill (every load fails), fail
// (loads fill, every show fails), off (the network never answers, not even
// its initialisation). Fill and failure draws come from the network's own
// random stream, seeded from the run's seed, so ads never move the match's.
#pragma once

#include "platform/ads/AdNetwork.h"
#include "platform/scene/GameObject.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rv {

class Button;
class Text;

struct LocalAdSettings {
    enum class Mode { fill, nofill, fail, off };
    Mode mode = Mode::fill;
    float loadSeconds = 0.5f;                     // from a load request to ready or failed
    float fillRate = 1;                           // chance a load fills, mode fill
    float failRate = 0;                           // chance a show fails, mode fill
    float interstitialSeconds = 5;                // until the close button shows
    float rewardedSeconds = 15;                   // until the reward is earned
    std::vector<std::string> rewardedPlacements;  // those GetPlacementInfo knows
    uint64_t seed = 1;

    static bool ParseMode(std::string_view text, Mode& out);
    [[nodiscard]] static const char* ModeName(Mode mode);
    // Reads {"mode": "fill", "loadSeconds": 0.5, ...} from `file`; a missing
    // file leaves `out` as it is. False with "file:line:column: problem".
    static bool Load(const std::filesystem::path& file, LocalAdSettings& out, std::string& error);
};

class LocalAdNetwork final : public AdNetwork {
public:
    explicit LocalAdNetwork(LocalAdSettings settings);
    ~LocalAdNetwork() override;

    void ValidateIntegration() override;
    [[nodiscard]] std::string PluginVersion() const override;
    void Init(std::string_view appKey) override;
    [[nodiscard]] bool IsInterstitialReady() const override { return interstitial_.ready; }
    void LoadInterstitial() override;
    void ShowInterstitial(std::optional<std::string> placement) override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DestroyBanner() override;
    [[nodiscard]] std::optional<AdPlacement> GetPlacementInfo(
        std::string_view placementName) const override;
    [[nodiscard]] bool IsRewardedVideoAvailable() const override { return rewarded_.ready; }
    void ShowRewardedVideo(std::optional<std::string> placement) override;
    [[nodiscard]] bool IsOfferwallAvailable() const override { return false; }
    void ShowOfferwall() override;
    void OnApplicationPause(bool paused) override;

    void AfterUpdate() override;

    // A 9-character lower-case hexadecimal key, as the network issues them.
    [[nodiscard]] static bool ValidAppKey(std::string_view key);

    [[nodiscard]] const LocalAdSettings& settings() const { return settings_; }
    [[nodiscard]] bool initialized() const { return initialized_; }
    // The card on screen, if any, and the banner strip.
    [[nodiscard]] bool showing() const { return static_cast<bool>(card_); }
    [[nodiscard]] float cardSecondsLeft() const { return cardLeft_; }
    [[nodiscard]] bool bannerShown() const { return static_cast<bool>(banner_); }
    [[nodiscard]] float bannerHeightPixels() const;

private:
    struct Slot {
        bool loading = false;
        bool ready = false;
        float left = 0;
    };
    enum class CardKind { Interstitial, Rewarded };

    [[nodiscard]] double Draw();
    [[nodiscard]] bool Answers() const;
    [[nodiscard]] bool ShowFails();  // this show fails, by the mode or a draw
    void StartLoad(Slot& slot);
    bool FinishLoad(Slot& slot, float dt);
    void Tick(float dt);
    void OpenCard(CardKind kind, const std::string& placement);
    void UpdateCard();
    void CloseCard(bool early);
    void ShowBanner();
    void RemoveBanner();

    LocalAdSettings settings_;
    uint64_t random_;
    bool initialized_ = false;
    bool initPending_ = false;
    float initLeft_ = 0;
    Slot interstitial_;
    Slot rewarded_;
    Slot banner_slot_;
    bool paused_ = false;

    Ref<GameObject> card_;
    bool cardOpen_ = false;
    Ref<Text> cardCountdown_;
    Ref<GameObject> closeButton_;
    Ref<GameObject> skipButton_;
    CardKind cardKind_ = CardKind::Interstitial;
    std::string cardPlacement_;
    float cardLeft_ = 0;
    bool closeRequested_ = false;
    bool earlyCloseRequested_ = false;
    float scaleBefore_ = 1;

    Ref<GameObject> banner_;
};

}  // namespace rv
