/*
 * Simulates an ad network whose loads, fills, show failures and full-screen test cards all run on
 * the frame clock. Init and the load calls only start countdowns; AfterUpdate runs Tick, which
 * moves them on, turns results into posted events, and then delivers those events. A show call
 * uses up a ready slot and opens a card, and UpdateCard and CloseCard carry that card to its end.
 * Loads requested before initialisation completes are dropped, so callers must wait for
 * InitializationCompleted. Time scale and the reserved bottom strip are global state borrowed here
 * and given back on close or destruction.
 */
#include "platform/ads/LocalAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"
#include "platform/scene/Scene.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace rv {
namespace {

constexpr int kNoFill = 509;
constexpr int kShowFailed = 520;
constexpr int kNotReady = 510;
constexpr float kBannerDp = 50;  // a standard phone banner's height
// One above kBannerOrder, so a card sorts over a banner that is still up.
constexpr int kCardOrder = 30000;
constexpr int kBannerOrder = 29999;

AdEvent Event(AdEventKind kind) {
    AdEvent e;
    e.kind = kind;
    return e;
}

AdEvent Failure(AdEventKind kind, int code, std::string description) {
    AdEvent e = Event(kind);
    e.error = {code, std::move(description)};
    return e;
}

// Adds the RectTransform that places an object. Equal anchors make the size absolute, while
// anchors spread from 0 to 1 take that axis from the parent and the size only adds to it, which is
// why the card background passes a size of zero.
RectTransform* Rect(GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 at) {
    auto* rect = o->AddComponent<RectTransform>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->sizeDelta = size;
    rect->anchoredPosition = at;
    return rect;
}

// Text centred on its parent in a box 1000 units wide and 1.6 times the font size high, so size 72
// gets a box 115.2 high. Rich text is off because placement names come from the caller and should
// appear exactly as written.
Text* Label(Scene& scene, Transform* parent, const char* name, std::string text, float size,
            Vec2 at) {
    GameObject* o = scene.CreateObject(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, size * 1.6f}, at);
    auto* label = o->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->richText = false;
    label->color = {1, 1, 1, 1};
    return label;
}

// The listener is kept by the button and runs on a later click, so whatever it captures must
// outlive the card. The destructor destroys the card along with the network, which the listeners
// here capture as this.
GameObject* CardButton(Scene& scene, Transform* parent, const char* name, const char* text, Vec2 at,
                       Vec2 size, Color color, std::function<void()> onClick) {
    GameObject* o = scene.CreateObject(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
    o->AddComponent<Image>()->color = color;
    o->AddComponent<Button>()->AddListener(std::move(onClick));
    // Dark words on a light button, light ones on a dark button.
    const bool light = color.r + color.g + color.b > 1.5f;
    // The close button's channels add up to 2.7 and get dark words; the skip button's add up to
    // 1.1 and get white ones.
    Label(scene, o->transform(), "Label", text, 52, {0, 0})->color =
        light ? Color{0.1f, 0.1f, 0.15f, 1} : Color{1, 1, 1, 1};
    return o;
}

}  // namespace

// ---- settings ----------------------------------------------------------------------------

bool LocalAdSettings::ParseMode(std::string_view text, Mode& out) {
    // Compares against ModeName, so each spelling is kept in one place. A new mode has to be added
    // to this list as well as to the switch there. On a false return the caller's mode is
    // untouched.
    for (Mode m : {Mode::fill, Mode::nofill, Mode::fail, Mode::off}) {
        if (text == ModeName(m)) {
            out = m;
            return true;
        }
    }
    return false;
}

const char* LocalAdSettings::ModeName(Mode mode) {
    switch (mode) {
        case Mode::fill:
            return "fill";
        case Mode::nofill:
            return "nofill";
        case Mode::fail:
            return "fail";
        case Mode::off:
            return "off";
    }
    return "fill";
}

// Works on a copy of the caller's settings and assigns it back only when every check has passed,
// so a bad file never leaves them half changed. Keys missing from the file keep the values the
// caller came with.
bool LocalAdSettings::Load(const std::filesystem::path& file, LocalAdSettings& out,
                           std::string& error) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and goes on to
    // the read below instead of passing for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        return true;
    }
    std::string text;
    if (!Assets::ReadRegularFile(file, text, error)) {
        return false;
    }
    JsonFile json;
    if (!json.Parse(file.string(), std::move(text), error)) {
        return false;
    }
    JsonReader reader(json);
    const nlohmann::json& root = json.Root();
    LocalAdSettings read = out;
    // Starts from the current mode's name, so if the reader leaves the text alone it parses back
    // to the same mode.
    std::string mode = ModeName(read.mode);
    if (reader.Object(root, "",
                      {"mode", "loadSeconds", "fillRate", "failRate", "interstitialSeconds",
                       "rewardedSeconds"}) &&
        reader.String(root, "", "mode", mode) && !ParseMode(mode, read.mode)) {
        reader.Fail("/mode", "must be \"fill\", \"nofill\", \"fail\" or \"off\"");
    }
    const auto seconds = [&](std::string_view key, float& value) {
        if (reader.Float(root, "", key, value) && (value < 0 || value > 3600)) {
            reader.Fail(JsonReader::Child("", key), "must be 0 to 3600 seconds");
        }
    };
    const auto rate = [&](std::string_view key, float& value) {
        if (reader.Float(root, "", key, value) && (value < 0 || value > 1)) {
            reader.Fail(JsonReader::Child("", key), "must be a chance from 0 to 1");
        }
    };
    seconds("loadSeconds", read.loadSeconds);
    rate("fillRate", read.fillRate);
    rate("failRate", read.failRate);
    seconds("interstitialSeconds", read.interstitialSeconds);
    seconds("rewardedSeconds", read.rewardedSeconds);
    if (!reader.Ok()) {
        error = reader.Error();
        return false;
    }
    out = read;
    return true;
}

// ---- the network -------------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(LocalAdSettings settings)
    : settings_(std::move(settings)), random_(settings_.seed ^ 0xad5eed0fad5eed0full) {}

LocalAdNetwork::~LocalAdNetwork() {
    // Time is given back only if it still stands at 0; a scale set by someone else in the meantime
    // is left alone. Unlike CloseCard, this path posts no events and starts no new load.
    if (card_ && Time::TimeScale() == 0) {
        Time::SetTimeScale(scaleBefore_);
    }
    RemoveBanner();
    if (card_) {
        Destroy(card_.Get());
    }
}

bool LocalAdNetwork::ValidAppKey(std::string_view key) {
    return key.size() == 9 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Returns a number from 0 up to but not including 1: the shift keeps the top 53 bits, which a
// double holds exactly. A rate of 1 therefore always passes a "less than" test and a rate of 0
// never does. Each call advances random_, so adding or removing a call shifts every later outcome
// for the same seed.
double LocalAdNetwork::Draw() {
    // splitmix64: the network's own stream, apart from the match's.
    uint64_t z = (random_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// In mode fail the left side decides and no number is drawn. The other modes spend one draw per
// show, even when failRate is 0.
bool LocalAdNetwork::ShowFails() {
    return settings_.mode == LocalAdSettings::Mode::fail ||
           Draw() < static_cast<double>(settings_.failRate);
}

bool LocalAdNetwork::Answers() const {
    return settings_.mode != LocalAdSettings::Mode::off && initialized_;
}

void LocalAdNetwork::ValidateIntegration() {
    Log("<ADS> local network: integration valid (mode ", LocalAdSettings::ModeName(settings_.mode),
        ", load ", settings_.loadSeconds, " s, fill ", settings_.fillRate, ", show failure ",
        settings_.failRate, ")");
}

std::string LocalAdNetwork::PluginVersion() const {
    return "local-1.0";
}

// The key is checked before the mode, so a malformed key is logged even when the network is off.
// Repeated calls while initialisation is pending or done change nothing, so the countdown is not
// restarted.
void LocalAdNetwork::Init(std::string_view appKey) {
    if (!ValidAppKey(appKey)) {
        LogError(
            "<ADS> the application key is not 9 lower-case hexadecimal characters; "
            "the network stays uninitialised");
        return;
    }
    if (settings_.mode == LocalAdSettings::Mode::off) {
        Log("<ADS> local network is off: it will not answer");
        return;
    }
    if (initialized_ || initPending_) {
        return;
    }
    initPending_ = true;
    initLeft_ = settings_.loadSeconds;
}

// Does nothing while the slot is already loading or holds an ad, so repeated requests neither
// restart the countdown nor discard a ready ad. A request refused here produces no event.
void LocalAdNetwork::StartLoad(Slot& slot) {
    if (!Answers() || slot.loading || slot.ready) {
        return;
    }
    slot.loading = true;
    slot.left = settings_.loadSeconds;
}

// True once the load has finished and filled.
bool LocalAdNetwork::FinishLoad(Slot& slot, float dt) {
    // The return value says only that the countdown has ended; whether an ad came is in
    // slot.ready, which callers must check afterwards. With 0.5 seconds left and a dt of 0.2, the
    // third call ends the load.
    slot.left -= dt;
    if (slot.left > 0) {
        return false;
    }
    slot.loading = false;
    // Only mode fill reaches the draw: nofill is refused first, and fail always fills so that the
    // failure comes at the show instead.
    const bool fills = settings_.mode != LocalAdSettings::Mode::nofill &&
                       (settings_.mode == LocalAdSettings::Mode::fail ||
                        Draw() < static_cast<double>(settings_.fillRate));
    slot.ready = fills;
    return true;
}

void LocalAdNetwork::LoadInterstitial() {
    StartLoad(interstitial_);
}

// Size and position are ignored: the strip always spans the width at the bottom. A banner already
// on screen makes the request a no-op.
void LocalAdNetwork::LoadBanner(BannerSize /*size*/, BannerPosition /*position*/) {
    if (banner_) {
        return;
    }
    StartLoad(banner_slot_);
}

void LocalAdNetwork::DestroyBanner() {
    // Resetting the slot cancels a load still under way, without an event, and clears ready, which
    // would otherwise make StartLoad refuse the next banner.
    banner_slot_ = {};
    RemoveBanner();
}

std::optional<AdPlacement> LocalAdNetwork::GetPlacementInfo(std::string_view placementName) const {
    const auto& known = settings_.rewardedPlacements;
    if (std::find(known.begin(), known.end(), placementName) == known.end()) {
        return std::nullopt;
    }
    return AdPlacement{std::string(placementName), "Reward", 1};
}

// Outcomes arrive as events, not as a return value. A refusal because nothing is ready or a card
// is already up leaves the slot as it was.
void LocalAdNetwork::ShowInterstitial(std::optional<std::string> placement) {
    const std::string name = placement.value_or("DefaultInterstitial");
    if (settings_.mode == LocalAdSettings::Mode::off) {
        return;
    }
    if (!interstitial_.ready || card_) {
        Post(Failure(AdEventKind::InterstitialShowFailed, kNotReady, "no interstitial ready"));
        return;
    }
    // The ad is spent before the failure draw, so a failed show uses it up too. Nothing reloads an
    // interstitial by itself; the caller has to ask again.
    interstitial_.ready = false;
    if (ShowFails()) {
        Post(Failure(AdEventKind::InterstitialShowFailed, kShowFailed, "show failed: " + name));
        return;
    }
    OpenCard(CardKind::Interstitial, name);
    if (!card_) {
        Post(Failure(AdEventKind::InterstitialShowFailed, kShowFailed, "no screen to show on"));
        return;
    }
    Post(Event(AdEventKind::InterstitialOpened));
    Post(Event(AdEventKind::InterstitialShowSucceeded));
    AdEvent impression = Event(AdEventKind::ImpressionSucceeded);
    impression.impression = {"interstitial " + name,
                             "{\"adUnit\":\"interstitial\",\"placement\":\"" + name + "\"}"};
    Post(std::move(impression));
}

// Follows the interstitial's path, but keeps its own supply going: a failed show starts the next
// load at once, and a successful one leaves that to CloseCard. The loss of availability is posted
// before the outcome of the show.
void LocalAdNetwork::ShowRewardedVideo(std::optional<std::string> placement) {
    const std::string name = placement.value_or("DefaultRewardedVideo");
    if (settings_.mode == LocalAdSettings::Mode::off) {
        return;
    }
    if (!rewarded_.ready || card_) {
        Post(Failure(AdEventKind::RewardedShowFailed, kNotReady, "no rewarded video available"));
        return;
    }
    rewarded_.ready = false;
    AdEvent gone = Event(AdEventKind::RewardedAvailabilityChanged);
    gone.available = false;
    Post(gone);
    if (ShowFails()) {
        Post(Failure(AdEventKind::RewardedShowFailed, kShowFailed, "show failed: " + name));
        StartLoad(rewarded_);
        return;
    }
    OpenCard(CardKind::Rewarded, name);
    // OpenCard reports failure only by leaving card_ empty, which happens when there is no current
    // scene.
    if (!card_) {
        Post(Failure(AdEventKind::RewardedShowFailed, kShowFailed, "no screen to show on"));
        StartLoad(rewarded_);
        return;
    }
    Post(Event(AdEventKind::RewardedOpened));
    Post(Event(AdEventKind::RewardedStarted));
}

void LocalAdNetwork::ShowOfferwall() {
    if (settings_.mode == LocalAdSettings::Mode::off) {
        return;
    }
    Post(
        Failure(AdEventKind::OfferwallShowFailed, kNotReady, "the local network has no offerwall"));
}

void LocalAdNetwork::OnApplicationPause(bool paused) {
    // The card's countdown waits while the game is in the background.
    paused_ = paused;
}

// ---- the frame -----------------------------------------------------------------------------

void LocalAdNetwork::AfterUpdate() {
    if (!paused_) {
        // Unscaled time is needed because an open card holds the time scale at 0; scaled time
        // would freeze its own countdown.
        Tick(Time::UnscaledDeltaTime());
    }
    // Runs even while paused, so events posted by calls made in the meantime still go out.
    DeliverEvents();
}

// Moves every countdown on by dt. Initialisation comes first because the rewarded load it starts
// is then counted in the same tick: with loadSeconds at 0, both finish in one call.
void LocalAdNetwork::Tick(float dt) {
    if (initPending_) {
        initLeft_ -= dt;
        if (initLeft_ <= 0) {
            initPending_ = false;
            initialized_ = true;
            Post(Event(AdEventKind::InitializationCompleted));
            StartLoad(rewarded_);
        }
    }
    if (interstitial_.loading && FinishLoad(interstitial_, dt)) {
        Post(interstitial_.ready
                 ? Event(AdEventKind::InterstitialReady)
                 : Failure(AdEventKind::InterstitialLoadFailed, kNoFill, "no fill"));
    }
    if (rewarded_.loading && FinishLoad(rewarded_, dt)) {
        if (rewarded_.ready) {
            AdEvent ready = Event(AdEventKind::RewardedAvailabilityChanged);
            ready.available = true;
            Post(ready);
        } else {
            // Only restarts the countdown, and the slot is looked at again on the next tick, so
            // even a loadSeconds of 0 gives one attempt per tick and not an endless loop.
            StartLoad(rewarded_);  // a rewarded video keeps being looked for
        }
    }
    if (banner_slot_.loading && FinishLoad(banner_slot_, dt)) {
        // In mode fail the load itself fills, but a banner has no separate show call that could
        // fail, so the failure is reported here as a failed load.
        if (banner_slot_.ready && settings_.mode != LocalAdSettings::Mode::fail) {
            ShowBanner();
            Post(Event(AdEventKind::BannerLoaded));
        } else {
            banner_slot_.ready = false;
            Post(Failure(AdEventKind::BannerLoadFailed, kNoFill, "no banner fill"));
        }
    }
    if (card_) {
        // A tap that landed as the card opened may have set the game going
        // again (a panel that sets time to 1): the card holds it still and
        // gives that newer scale back when it closes.
        if (Time::TimeScale() != 0) {
            scaleBefore_ = Time::TimeScale();
            Time::SetTimeScale(0);
        }
        // Clamped so that cardSecondsLeft never goes negative: 0.01 seconds left and a dt of 0.016
        // give exactly 0.
        cardLeft_ = std::max(0.0f, cardLeft_ - dt);
        UpdateCard();
    } else if (cardOpen_) {
        // The card was destroyed from outside (the scene cleared): it counts
        // as closed early, so nobody waits for it and the game runs again.
        CloseCard(true);
    }
}

// ---- the card --------------------------------------------------------------------------------

void LocalAdNetwork::OpenCard(CardKind kind, const std::string& placement) {
    Scene* scene = Scene::Current();
    if (!scene) {
        return;
    }
    cardKind_ = kind;
    cardPlacement_ = placement;
    cardLeft_ =
        kind == CardKind::Rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds;
    closeRequested_ = false;
    earlyCloseRequested_ = false;

    GameObject* root = scene->CreateObject("AdCard");
    scene->DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortOrder = kCardOrder;
    Transform* t = root->transform();
    GameObject* back = scene->CreateObject("AdBackground", t);
    RectTransform* backRect = Rect(back, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    backRect->ignoreSafeArea = true;
    back->AddComponent<Image>()->color = {0.08f, 0.1f, 0.22f, 1};  // takes every touch
    Label(*scene, t, "AdTitle", "test ad", 120, {0, 420});
    Label(*scene, t, "AdPlacement", placement, 64, {0, 250});
    Label(*scene, t, "AdKind", kind == CardKind::Rewarded ? "rewarded video" : "interstitial", 52,
          {0, 150});
    cardCountdown_ = Label(*scene, t, "AdCountdown", "", 72, {0, -60});
    // The listener only sets a flag. UpdateCard acts on it later, so the card is not destroyed
    // from inside its own button's click.
    closeButton_ = CardButton(*scene, t, "AdCloseButton", "CLOSE", {0, -380}, {560, 170},
                              {0.9f, 0.9f, 0.9f, 1}, [this] { closeRequested_ = true; });
    // Its inactive state also marks the countdown as unfinished: UpdateCard switches it on once,
    // and that change is what triggers the end of the ad.
    closeButton_->SetActive(false);
    if (kind == CardKind::Rewarded) {
        skipButton_ =
            CardButton(*scene, t, "AdSkipButton", "close, no reward", {0, -640}, {560, 120},
                       {0.35f, 0.35f, 0.4f, 1}, [this] { earlyCloseRequested_ = true; });
    }
    card_ = root;
    // Stays true if the card object is destroyed from outside and card_ turns empty; that
    // difference is how Tick notices and cleans up.
    cardOpen_ = true;
    // The scale must be saved before it is set to 0, or closing would restore the frozen value.
    scaleBefore_ = Time::TimeScale();
    Time::SetTimeScale(0);
    UpdateCard();
    Log("<ADS> showing ", kind == CardKind::Rewarded ? "rewarded video" : "interstitial", " \"",
        placement, "\"");
}

void LocalAdNetwork::UpdateCard() {
    // Early closing counts only while time remains. If the countdown reaches 0 in the same tick as
    // the tap, the request is ignored and the player can still collect the reward.
    if (earlyCloseRequested_ && cardLeft_ > 0) {
        CloseCard(true);
        return;
    }
    if (closeRequested_ && cardLeft_ <= 0) {
        CloseCard(false);
        return;
    }
    // Rounded up so the display never shows 0 while waiting: 4.2 seconds left reads as 5, and 0.3
    // as 1.
    const int left = static_cast<int>(std::ceil(cardLeft_));
    const bool done = cardLeft_ <= 0;
    if (cardCountdown_) {
        cardCountdown_->text =
            done ? (cardKind_ == CardKind::Rewarded ? "reward earned" : "")
                 : Str(cardKind_ == CardKind::Rewarded ? "reward in " : "close in ", left);
    }
    // The close button's own state makes this block run once per card, so RewardedEnded is posted
    // a single time although UpdateCard keeps running.
    if (done && closeButton_ && !closeButton_->activeSelf()) {
        closeButton_->SetActive(true);
        if (skipButton_) {
            skipButton_->SetActive(false);
        }
        if (cardKind_ == CardKind::Rewarded) {
            Post(Event(AdEventKind::RewardedEnded));
        }
    }
}

// Handles a card that is still there as well as one already destroyed from outside. The card's
// references are cleared before any event is posted, and cardPlacement_ is kept because the log
// and the reward need it.
void LocalAdNetwork::CloseCard(bool early) {
    const bool rewarded = cardKind_ == CardKind::Rewarded;
    if (card_) {
        Destroy(card_.Get());
    }
    card_ = nullptr;
    cardOpen_ = false;
    closeButton_ = nullptr;
    skipButton_ = nullptr;
    cardCountdown_ = nullptr;
    // A scale other than 0 means something set the game going since the last tick, and that newer
    // value wins over the saved one.
    if (Time::TimeScale() == 0) {
        Time::SetTimeScale(scaleBefore_);
    }
    Log("<ADS> closed \"", cardPlacement_, "\"", early ? " before its end" : "");
    if (!rewarded) {
        Post(Event(AdEventKind::InterstitialClosed));
        return;
    }
    if (!early) {
        AdEvent reward = Event(AdEventKind::RewardedRewarded);
        // A placement absent from the settings still pays one "Reward" under its own name; a known
        // one takes what GetPlacementInfo returns. The reward is posted ahead of RewardedClosed.
        reward.placement = {cardPlacement_, "Reward", 1};
        if (const auto known = GetPlacementInfo(cardPlacement_)) {
            reward.placement = *known;
        }
        Post(std::move(reward));
    }
    Post(Event(AdEventKind::RewardedClosed));
    StartLoad(rewarded_);
}

// ---- the banner --------------------------------------------------------------------------------

float LocalAdNetwork::bannerHeightPixels() const {
    // Converts density-independent units to pixels against the 160 dpi baseline: 320 dpi gives 100
    // pixels, and 420 dpi gives 131.25, rounded to 131.
    return std::round(kBannerDp * Screen::Dpi() / 160.0f);
}

void LocalAdNetwork::ShowBanner() {
    Scene* scene = Scene::Current();
    if (!scene || banner_) {
        return;
    }
    const float height = bannerHeightPixels();
    // Takes out the space already reserved for a banner, so the strip sits on the device's own
    // inset and not on top of a reservation.
    const float deviceBottom = Screen::Safe().bottom - Screen::ReservedBottom();
    GameObject* root = scene->CreateObject("AdBanner");
    scene->DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    // At constant pixel size with a factor of 1, the strip's height is in the same screen pixels
    // that are passed to ReserveBottom below.
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->scaleFactor = 1;
    canvas->sortOrder = kBannerOrder;
    GameObject* strip = scene->CreateObject("AdBannerStrip", root->transform());
    RectTransform* rect = Rect(strip, {0, 0}, {1, 0}, {0, height}, {0, deviceBottom});
    // With the pivot on the lower edge, the strip grows upward from deviceBottom.
    rect->pivot = {0.5f, 0};
    rect->ignoreSafeArea = true;
    strip->AddComponent<Image>()->color = {0.95f, 0.8f, 0.2f, 1};
    Text* label =
        Label(*scene, strip->transform(), "AdBannerText", "test banner", height * 0.5f, {0, 0});
    label->color = {0.1f, 0.1f, 0.1f, 1};
    banner_ = root;
    Screen::ReserveBottom(height);
    Log("<ADS> banner shown, ", height, " px at the bottom");
}

void LocalAdNetwork::RemoveBanner() {
    if (banner_) {
        Destroy(banner_.Get());
    }
    banner_ = nullptr;
    // Released even when no banner object is left, so a strip destroyed from outside does not keep
    // its space reserved.
    Screen::ReserveBottom(0);
}

}  // namespace rv
