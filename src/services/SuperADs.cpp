/*
 * Turns ad network events and frame time into ads shown, timers reset and rewards paid. OnEnable
 * subscribes before Start calls Init, and the completion event that follows loads the first
 * interstitial and sets the delays. Update counts the timers that the interstitial calls read or
 * reset, while the end of an ad clears them again through OnAdEvent. A rewarded offer stores its
 * purpose first; the reward event arrives later and GrantReward routes it by that stored purpose.
 * Every path looks the network up again and does without ads when there is none.
 */
#include "services/SuperADs.h"

#include "match/Raravedu.h"
#include "menus/GiftControl.h"
#include "menus/MenuSkills.h"
#include "menus/MenuSkins.h"
#include "menus/RaraveduMenu.h"
#include "platform/ads/AdNetwork.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/Screen.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/render/ImmediateButtons.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "services/AdAppKey.h"

#include <cmath>

namespace rv {
namespace {

AdNetwork* Network() {
    return AdNetwork::Current();
}

// The switch has no default, so a compiler can warn when a new purpose lacks a name; a value
// outside the enum reaches the return below it.
const char* TypeName(SuperADs::RewardedType type) {
    using T = SuperADs::RewardedType;
    switch (type) {
        case T::noname:
            return "noname";
        case T::End_Level_Winning:
            return "End_Level_Winning";
        case T::Skip_Level:
            return "Skip_Level";
        case T::Revive_RV:
            return "Revive_RV";
        case T::Gift_Progression:
            return "Gift_Progression";
        case T::Gift_Claim:
            return "Gift_Claim";
        case T::Upgrade_Power:
            return "Upgrade_Power";
        case T::Upgrade_Speed:
            return "Upgrade_Speed";
        case T::Skin_Store:
            return "Skin_Store";
        case T::Store_CashCoins:
            return "Store_CashCoins";
    }
    return "unknown";
}

}  // namespace

SuperADs* SuperADs::Find() {
    return FindObjectOfType<SuperADs>();
}

// Nine names for ten purposes: noname has no placement of its own and plays under
// End_Level_Winning.
std::vector<std::string> SuperADs::RewardedPlacements() {
    return {"End_Level_Winning", "Skip_Level",    "Revive_RV",
            "Store_CashCoins",   "Upgrade_Speed", "Upgrade_Power",
            "Gift_Progression",  "Gift_Claim",    "Skin_Store"};
}

// ---- start-up ------------------------------------------------------------------------

void SuperADs::OnEnable() {
    AdNetwork* network = Network();
    // A subscription id of 0 stands for "not subscribed". The check keeps a second enable from
    // subscribing twice, which would handle each event twice and, for example, count one opened
    // interstitial as two.
    if (subscription_ != 0 || !network) {
        return;
    }
    subscription_ = network->Subscribe([this](const AdEvent& event) { OnAdEvent(event); });
}

void SuperADs::Start() {
    // Done before the network check, so the object persists in a run without ads too.
    gameObject()->scene()->DontDestroyOnLoad(gameObject());
    AdNetwork* network = Network();
    if (!network) {
        Log("<SUPER ADS> no ad network in this run: no ads");
        return;
    }
    network->ValidateIntegration();
    Log("<SUPER ADS> plug-in version: ", network->PluginVersion());
    // The rest of the start-up waits for InitializationCompleted, which comes through the
    // subscription made in OnEnable.
    network->Init(kAdAppKey);
}

void SuperADs::OnDestroy() {
    // The panel's callback captures this object, so it has to be removed before the object is
    // gone. Both ids return to 0 here, which makes a repeated call do nothing.
    if (RenderSystem* render = RenderSystem::Current(); render && testPanel_ != 0) {
        render->RemoveImGuiPanel(testPanel_);
    }
    testPanel_ = 0;
    // A destroyed component must not hear the network again.
    if (AdNetwork* network = Network(); network && subscription_ != 0) {
        network->Unsubscribe(subscription_);
    }
    subscription_ = 0;
}

void SuperADs::OnApplicationPause(bool paused) {
    if (AdNetwork* network = Network()) {
        network->OnApplicationPause(paused);
    }
}

// Value 1 gives 50 s and no kills needed, 2 gives 240 s and 2 kills. Anything else, including the
// fallback value 20, gives 25 s and 2 kills.
SuperADs::PlayingProfile SuperADs::ProfileFor(int abValue) {
    switch (abValue) {
        case 1:
            return {50, 0};
        case 2:
            return {240, 2};
        default:
            return {25, 2};
    }
}

// Until this runs, the timing fields hold their header defaults; interstitialDelay, for instance,
// goes from 20 to 25 here. Values assigned to these fields earlier are overwritten.
void SuperADs::SdkInitializationCompletedEvent() {
    Log("<SUPER ADS> initialisation completed");
    if (showBannerOnStart) {
        RequestBanner();
    }
    RequestInterstitital();
    RewardedRequest("Upgrade_Speed");
    RewardedRequest("Upgrade_Power");
    RewardedRequest("NONAME");
    const PublisherSdk* sdk = PublisherSdk::Api();
    // Read as the publisher's dashboard expects; the game keeps its own values.
    if (sdk) {
        (void)sdk->GetRemoteInt("InterstitialsTimer", 20);
        (void)sdk->GetRemoteInt("InterstitialsLevels", 3);
    }
    // Without a publisher SDK the value is 20, which ProfileFor answers with its default case.
    ABvalue = sdk ? sdk->GetRemoteInt("midlevelV2", 20) : 20;
    Log("<SUPER ADS> midlevelV2: ", ABvalue);
    adsMinLevel = 3;
    interstitialDelay = 25;
    adsPlayingMinLevel = 5;
    const PlayingProfile profile = ProfileFor(ABvalue);
    playingInterstitialDelay = profile.delay;
    adsPlayingMinKills = profile.minKills;
    Log("<SUPER ADS> between levels every ", interstitialDelay, " s; in play every ",
        playingInterstitialDelay, " s from map ", adsPlayingMinLevel);
}

// ---- timers ----------------------------------------------------------------------------

void SuperADs::Update() {
    // Comes before the level check so that the test panel can be switched on at any level.
    SyncTestPanel();
    // Below the minimum level both timers stand still and keep their values. With a minimum of 3,
    // nothing accumulates on level 2.
    if (currentLevel < adsMinLevel) {
        return;
    }
    const float dt = Time::DeltaTime();
    currentInterstitialTimer += dt;
    // A touch restarts only the idle count. The interstitial timer has already advanced for this
    // frame, so play with constant touches still moves towards the next ad between levels.
    if (Input::TouchCount() > 0 || Input::GetMouseButton(0)) {
        noTouchCurrentTimer = 0;
        return;
    }
    noTouchCurrentTimer += dt;
    if (noTouchCurrentTimer > noTouchInterstitalDelay) {
        ShowIntertitialNoTouch();
        // Reset even when no ad was ready. The next try then waits another full
        // noTouchInterstitalDelay instead of repeating on every frame.
        noTouchCurrentTimer = 0;
    }
}

// Run when an ad closes, so the waits count from the end of the ad and not from its opening. The
// in-play timer belongs to the match controller, which is looked up again because the one in
// control may be from an earlier scene.
void SuperADs::ClearTimers() {
    Log("<SUPER ADS> an ad closed: timers cleared");
    noTouchCurrentTimer = 0;
    currentInterstitialTimer = 0;
    control = FindObjectOfType<Raravedu>();
    if (control) {
        control->playingAdsTimer = 0;
    }
}

// ---- interstitials and banner -------------------------------------------------------------

void SuperADs::ShowIntertitial() {
    // Exactly reaching the delay is enough: with 25 s, a timer at 24.9 is refused and one at 25
    // passes.
    if (currentInterstitialTimer < interstitialDelay) {
        Log("<SUPER ADS> no interstitial between levels yet: ", currentInterstitialTimer, " of ",
            interstitialDelay, " s");
        return;
    }
    AdNetwork* network = Network();
    if (!network || !network->IsInterstitialReady()) {
        // The timer is left as it is, so a later call can show the ad as soon as one has loaded.
        Log("<SUPER ADS> no interstitial ready for BetweenLevelsBeforeRv");
        RequestInterstitital();
        return;
    }
    network->ShowInterstitial("BetweenLevelsBeforeRv");
    Log("<SUPER ADS> interstitial shown: BetweenLevelsBeforeRv");
    // No new load is asked for here; InterstitialAdClosedEvent does that and clears the timers
    // once more.
    currentInterstitialTimer = 0;
}

const char* SuperADs::NoTouchPlacement(const Raravedu* match) {
    if (!match) {
        return "DefaultInterstitial";
    }
    return match->mode == Raravedu::Mode::play ? "NoTouchPlaytime" : "NoTouchBetweenLevels";
}

void SuperADs::ShowIntertitialNoTouch() {
    // Looked up at each use, and null in a scene without a match, for which NoTouchPlacement has
    // its own answer.
    control = FindObjectOfType<Raravedu>();
    const char* placement = NoTouchPlacement(control.Get());
    Log("<SUPER ADS> no touch for ", noTouchCurrentTimer, " s");
    ShowInterstitialNow(placement);
}

// Applies no delay, level or kill rule of its own. The caller must have decided that an ad is due.
void SuperADs::ShowIntertitialInGame() {
    ShowInterstitialNow("PlaytimeTimer");
}

// Shows at once if an ad is ready, whatever the timers say. ShowIntertitial is the path that
// honours interstitialDelay.
void SuperADs::ShowInterstitialNow(const char* placement) {
    AdNetwork* network = Network();
    if (!network || !network->IsInterstitialReady()) {
        Log("<SUPER ADS> no interstitial ready for ", placement);
        RequestInterstitital();
        return;
    }
    network->ShowInterstitial(placement);
    Log("<SUPER ADS> interstitial shown: ", placement);
    // Both timers restart, so an idle or in-play ad also pushes back the next one between levels.
    currentInterstitialTimer = 0;
    noTouchCurrentTimer = 0;
    RequestInterstitital();
}

void SuperADs::RequestInterstitital() {
    if (AdNetwork* network = Network()) {
        network->LoadInterstitial();
    }
}

void SuperADs::RequestBanner() {
    if (AdNetwork* network = Network()) {
        network->LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    }
}

void SuperADs::DestroyBanner() {
    if (AdNetwork* network = Network()) {
        network->DestroyBanner();
    }
}

// ---- rewarded videos ---------------------------------------------------------------------

bool SuperADs::CheckRewardedAvailable() const {
    const AdNetwork* network = Network();
    return network && network->IsRewardedVideoAvailable();
}

// Only looks the placement up and logs the result; it loads and shows nothing. A missing network
// and an unknown name log the same line.
void SuperADs::RewardedRequest(std::string_view name) {
    const AdNetwork* network = Network();
    const auto placement = network ? network->GetPlacementInfo(name) : std::nullopt;
    if (placement) {
        Log("<SUPER ADS> placement ", name, ": reward ", placement->rewardName);
    } else {
        Log("<SUPER ADS> placement ", name, ": none found");
    }
}

void SuperADs::ShowRewarded(RewardedType type, const char* placement) {
    // GrantReward later chooses the receiver from this field, not from the placement in the reward
    // event. That is how two purposes can share one placement.
    rewardedType = type;
    AdNetwork* network = Network();
    if (!network) {
        return;
    }
    Log("<SUPER ADS> rewarded video asked: ", placement, " for ", TypeName(type));
    // Set before the show call, so a reward event raised during that call would already find it.
    rewardPending_ = true;
    network->ShowRewardedVideo(placement);
}

void SuperADs::ShowRewardedEndLevelWinning() {
    ShowRewarded(RewardedType::End_Level_Winning, "End_Level_Winning");
}
void SuperADs::ShowRewardedSkipLevel() {
    ShowRewarded(RewardedType::Skip_Level, "Skip_Level");
}
void SuperADs::ShowRewardedRevive() {
    ShowRewarded(RewardedType::Revive_RV, "Revive_RV");
}
// The comeback prize reuses the end-of-level placement; its purpose routes it.
void SuperADs::ShowRewardedComeBackPrize() {
    ShowRewarded(RewardedType::noname, "End_Level_Winning");
}
void SuperADs::ShowRewardedStoreCashCoins() {
    ShowRewarded(RewardedType::Store_CashCoins, "Store_CashCoins");
}
void SuperADs::ShowRewardedUpgradeSpeed() {
    ShowRewarded(RewardedType::Upgrade_Speed, "Upgrade_Speed");
}
void SuperADs::ShowRewardedUpgradePower() {
    ShowRewarded(RewardedType::Upgrade_Power, "Upgrade_Power");
}
void SuperADs::ShowRewardedGiftProgression() {
    ShowRewarded(RewardedType::Gift_Progression, "Gift_Progression");
}
void SuperADs::ShowRewardedGiftClaim(int num) {
    // Kept in a field because the reward arrives in a later event that does not carry the number.
    // Gift and skin offers share the field, so the latest request decides which number is granted.
    giftNumber = num;
    ShowRewarded(RewardedType::Gift_Claim, "Gift_Claim");
}
void SuperADs::ShowRewardedSkinStore(int num) {
    giftNumber = num;
    ShowRewarded(RewardedType::Skin_Store, "Skin_Store");
}

void SuperADs::RewardedVideoAdRewardedEvent(const AdPlacement& placement) {
    Log("<SUPER ADS> rewarded: ", placement.rewardAmount, " ", placement.rewardName, " at ",
        placement.placementName);
    if (!rewardPending_) {
        // A second reward for one video, or one with no video shown: a grant
        // without a video watched.
        LogWarning("<SUPER ADS> reward with no rewarded video to pay for (",
                   placement.placementName, "); nothing granted");
        return;
    }
    // Cleared before the grant. A repeated event then pays nothing, and if a receiver asks for
    // another video while being paid, the flag set by that new request is not wiped.
    rewardPending_ = false;
    // Restarts the wait between levels, so a player who has just watched a rewarded video does not
    // get an interstitial straight after it.
    currentInterstitialTimer = 0;
    const auto index = static_cast<size_t>(rewardedType);
    // There are ten slots, and the highest purpose, Store_CashCoins, is 9. A negative value would
    // become a huge size_t and fail the check as well.
    if (index < grants_.size()) {
        ++grants_[index];
    }
    GrantReward();
    if (RaraveduMenu* menu = FindObjectOfType<RaraveduMenu>()) {
        menu->RewardEffect();
    }
}

void SuperADs::GrantReward() {
    // Each case calls the receiver that is live at this moment (found by
    // type now, not remembered), and skips it when there is none.
    RaraveduMenu* menu = FindObjectOfType<RaraveduMenu>();
    switch (rewardedType) {
        case RewardedType::Skip_Level:
            if (menu) {
                menu->RewardSkipLevel();
            }
            break;
        case RewardedType::Revive_RV:
            if (menu) {
                menu->RewardRevive();
            }
            break;
        case RewardedType::Store_CashCoins:
            if (menu) {
                menu->RewardReceiveStoreCashCoins();
            }
            break;
        case RewardedType::Upgrade_Speed:
            if (menu && menu->skillsPanel) {
                menu->skillsPanel->RewardedSpeed();
            }
            break;
        case RewardedType::Upgrade_Power:
            if (menu && menu->skillsPanel) {
                menu->skillsPanel->RewardedForce();
            }
            break;
        // The comeback prize: its video ran under End_Level_Winning, yet it pays the passive bonus
        // because the stored purpose differs.
        case RewardedType::noname:
            if (menu) {
                menu->RewardReceivePassiveBonus();
            }
            break;
        case RewardedType::End_Level_Winning:
            if (menu) {
                menu->RewardReceiveBonus();
            }
            break;
        case RewardedType::Gift_Progression:
            if (auto* gift = FindObjectOfType<GiftControl>()) {
                gift->RewardAccelerateGift();
            }
            break;
        // Both purposes grant giftNumber as the claimed gift and put it on as the player's skin.
        // They differ only in the screen told afterwards: the gift screen or the skin menu.
        case RewardedType::Gift_Claim:
        case RewardedType::Skin_Store:
            if (auto* match = FindObjectOfType<Raravedu>()) {
                match->RewardGiftClaim(giftNumber);
                match->SetPlayerSkin(giftNumber);
            }
            if (rewardedType == RewardedType::Gift_Claim) {
                if (auto* gift = FindObjectOfType<GiftControl>()) {
                    gift->ShowContinueButton();
                }
            } else if (auto* skins = FindObjectOfType<MenuSkins>()) {
                skins->RewardedFinished();
            }
            break;
        default:
            Log("<SUPER ADS> unknown rewarded purpose ", static_cast<int>(rewardedType));
            break;
    }
}

// A type outside the table counts as 0 instead of reading past the array.
int SuperADs::grants(RewardedType type) const {
    const auto index = static_cast<size_t>(type);
    return index < grants_.size() ? grants_[index] : 0;
}

int SuperADs::grantsTotal() const {
    int total = 0;
    for (const int n : grants_) {
        total += n;
    }
    return total;
}

void SuperADs::RewardedVideoAdClosedEvent() {
    // A video closed before it paid pays nothing later.
    rewardPending_ = false;
    ClearTimers();
}

// Drops the pending reward, since no video played to earn it. The timers keep running because the
// player saw no ad.
void SuperADs::RewardedVideoAdShowFailedEvent(const AdError& error) {
    Log("<SUPER ADS> rewarded video show failed: ", error.code, " ", error.description);
    rewardPending_ = false;
}

void SuperADs::InterstitialAdClosedEvent() {
    RequestInterstitital();
    ClearTimers();
}

void SuperADs::InterstitialAdLoadFailedEvent(const AdError& error) {
    Log("<SUPER ADS> interstitial load failed: ", error.code, " ", error.description);
    RequestInterstitital();
}

// ---- network events ----------------------------------------------------------------------

void SuperADs::OnAdEvent(const AdEvent& event) {
    using K = AdEventKind;
    // The first switch only tracks whether an ad covers the game, and every event then goes on to
    // the second. A failed show must clear the flag too, or the game would go on acting as if an
    // ad were on screen.
    switch (event.kind) {
        case K::InterstitialOpened:
        case K::RewardedOpened:
        case K::OfferwallOpened:
            adShowing_ = true;
            break;
        case K::InterstitialClosed:
        case K::RewardedClosed:
        case K::OfferwallClosed:
        case K::InterstitialShowFailed:
        case K::RewardedShowFailed:
        case K::OfferwallShowFailed:
            adShowing_ = false;
            break;
        default:
            break;
    }
    switch (event.kind) {
        case K::InitializationCompleted:
            SdkInitializationCompletedEvent();
            return;
        case K::RewardedRewarded:
            RewardedVideoAdRewardedEvent(event.placement);
            return;
        case K::RewardedClosed:
            RewardedVideoAdClosedEvent();
            return;
        // The demand variants of the close events only clear the timers. The pending reward and
        // adShowing_ change on the plain events.
        case K::RewardedDemandClosed:
            ClearTimers();
            return;
        case K::InterstitialClosed:
            InterstitialAdClosedEvent();
            return;
        case K::InterstitialDemandClosed:
            ClearTimers();
            return;
        case K::InterstitialLoadFailed:
            InterstitialAdLoadFailedEvent(event.error);
            return;
        case K::OfferwallClosed:
            ClearTimers();
            return;
        case K::RewardedShowFailed:
            RewardedVideoAdShowFailedEvent(event.error);
            return;
        case K::InterstitialOpened:
            // Counted when the network reports the ad open, so a show request that fails is not
            // included.
            ++interstitialsOpened_;
            Log("<SUPER ADS> interstitial opened");
            return;
        case K::RewardedAvailabilityChanged:
        case K::OfferwallAvailabilityChanged:
            Log("<SUPER ADS> ", AdEventName(event.kind), " available: ", event.available);
            return;
        case K::InterstitialShowFailed:
        case K::InterstitialDemandLoadFailed:
        case K::InterstitialDemandShowFailed:
        case K::RewardedDemandLoadFailed:
        case K::RewardedDemandShowFailed:
        case K::BannerLoadFailed:
        case K::OfferwallShowFailed:
        case K::OfferwallCreditsFailed:
            Log("<SUPER ADS> ", AdEventName(event.kind), " error ", event.error.code, ": ",
                event.error.description, event.instance.empty() ? "" : " at ", event.instance);
            return;
        case K::ImpressionSucceeded:
        case K::ImpressionDataReady:
            Log("<SUPER ADS> impression: ", event.impression.text, " ", event.impression.allData);
            return;
        // Events without a case above end here and are only logged, among them RewardedOpened and
        // OfferwallOpened, which the first switch has already handled.
        default:
            Log("<SUPER ADS> ", AdEventName(event.kind), " ", event.placement.placementName,
                event.instance);
            return;
    }
}

// ---- the test panel ----------------------------------------------------------------------

const std::vector<SuperADs::TestButton>& SuperADs::TestButtons() {
    // Built once, on first use. In a paired row the left button spans 0.10 to 0.45 and the right
    // one 0.55 to 0.90, which lines up with the full-width buttons. DrawTestPanel uses a click's
    // index into this table, so each label stays in one row with its handler.
    static const std::vector<TestButton> buttons = {
        {"Show Rewarded Video", 0.10f, 0.15f, 0.80f, 0.08f, &SuperADs::TestShowRewarded},
        {"Show Offerwall", 0.10f, 0.25f, 0.80f, 0.08f, &SuperADs::TestShowOfferwall},
        {"Load Interstitial", 0.10f, 0.35f, 0.35f, 0.08f, &SuperADs::TestLoadInterstitial},
        {"Show Interstitial", 0.55f, 0.35f, 0.35f, 0.08f, &SuperADs::TestShowInterstitial},
        {"Load Banner", 0.10f, 0.45f, 0.35f, 0.08f, &SuperADs::TestLoadBanner},
        {"Destroy Banner", 0.55f, 0.45f, 0.35f, 0.08f, &SuperADs::TestDestroyBanner},
    };
    return buttons;
}

void SuperADs::SyncTestPanel() {
    RenderSystem* render = RenderSystem::Current();
    // Acts only when the wish and the state differ: a testPanel_ of 0 means no panel, any other
    // value is the id of the one shown. Without a render system nothing changes, and the next
    // frame tries again.
    if (!render || showTestUI == (testPanel_ != 0)) {
        return;
    }
    if (showTestUI) {
        testPanel_ = render->AddImGuiPanel([this] { DrawTestPanel(); });
    } else {
        render->RemoveImGuiPanel(testPanel_);
        testPanel_ = 0;
    }
}

void SuperADs::DrawTestPanel() {
    const auto& table = TestButtons();
    std::vector<ImmediateButton> buttons;
    buttons.reserve(table.size());
    for (const TestButton& b : table) {
        buttons.push_back({b.label, b.x, b.y, b.width, b.height});
    }
    // Follows the screen width and is cut to a whole number: 1080 × 0.035 is 37.8, so 37.
    const float fontSize = std::trunc(static_cast<float>(Screen::Width()) * 0.035f);
    const int clicked = DrawImmediateButtons(buttons, {0, 0, 1, 1}, fontSize);
    // A negative result means no button was clicked.
    if (clicked >= 0) {
        (this->*table[static_cast<size_t>(clicked)].onClick)();
    }
}

// Unlike ShowRewarded, this checks availability first, names no placement and leaves rewardedType
// unchanged.
void SuperADs::TestShowRewarded() {
    AdNetwork* network = Network();
    if (!network || !network->IsRewardedVideoAvailable()) {
        Log("<SUPER ADS> test panel: no rewarded video available");
        return;
    }
    // Paid like any video watched, by the last purpose asked for.
    rewardPending_ = true;
    network->ShowRewardedVideo(std::nullopt);
}

void SuperADs::TestShowOfferwall() {
    AdNetwork* network = Network();
    if (!network || !network->IsOfferwallAvailable()) {
        Log("<SUPER ADS> test panel: no offerwall available");
        return;
    }
    network->ShowOfferwall();
}

void SuperADs::TestLoadInterstitial() {
    RequestInterstitital();
}

void SuperADs::TestShowInterstitial() {
    AdNetwork* network = Network();
    if (!network || !network->IsInterstitialReady()) {
        Log("<SUPER ADS> test panel: no interstitial ready");
        return;
    }
    // No timer is reset here; that happens when the close event arrives.
    network->ShowInterstitial(std::nullopt);
}

void SuperADs::TestLoadBanner() {
    RequestBanner();
}

void SuperADs::TestDestroyBanner() {
    if (AdNetwork* network = Network()) {
        network->DestroyBanner();
    }
}

}  // namespace rv
