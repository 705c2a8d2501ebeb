/*
 * Shows the speed and force skills and raises them for coins or for a video. SpeedSkill and
 * ForceSkill each bundle one skill's level, price, store key and widgets, so that Show, Buy and
 * Rewarded are written once for both. Both ways of raising a level write it to GameManager and to
 * the store, then call UpdateStatus, which redraws both skills because a spent coin can also put
 * the other one out of reach.
 */
#include "menus/MenuSkills.h"

#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/GameManager.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"
#include "services/SuperADs.h"

namespace rv {
namespace {

// A second buy within this many seconds (unscaled) is the same tap landing
// twice, not a wish for the next level.
constexpr double kRepeatTap = 0.35;

}  // namespace

// One of the two skills, as the panel shows and raises it.
struct MenuSkills::Skill {
    // Level and price point at the live values, so a change made through one bundle is seen by the
    // next. The bundle is built for a single call and owns nothing; its widget pointers may be
    // null.
    int* level;
    int* price;
    std::string_view key;
    const char* buyLog;
    const char* rewardLog;
    Image* bar;
    Button* button;
    Text* priceText;
    Text* levelText;
};

std::string MenuSkills::PriceCaption(int level) {
    return level >= kMaxLevel ? "Max" : "Upgrade $ " + std::to_string(PriceFor(level));
}

std::string MenuSkills::LevelCaption(int level) {
    return "Level " + std::to_string(level) + " of " + std::to_string(kMaxLevel);
}

MenuSkills::Skill MenuSkills::SpeedSkill() {
    return {&GameManager::speedLevel,   &speedPrice,      keys::kSpeed,      "<<BUY SPEED>> Level ",
            "<<RewardedSpeed>> Level ", speedImage.Get(), speedButton.Get(), textSpeed.Get(),
            textSpeedLevel.Get()};
}

MenuSkills::Skill MenuSkills::ForceSkill() {
    return {&GameManager::forceLevel,   &forcePrice,      keys::kForce,      "<<BUY FORCE>> Level ",
            "<<RewardedForce>> Level ", forceImage.Get(), forceButton.Get(), textForce.Get(),
            textForceLevel.Get()};
}

void MenuSkills::Start() {
    Scene* scene = gameObject()->scene();
    if (!sound) {
        sound = GetComponent<AudioSource>();
    }
    if (!control) {
        control = scene->FindObjectOfType<Raravedu>();
    }
    if (!menuControl) {
        menuControl = scene->FindObjectOfType<RaraveduMenu>();
    }
    UpdateStatus();
    // Without an ad component the video buttons keep their authored state.
    if (SuperADs* ads = SuperADs::Find()) {
        ads->RewardedRequest("Upgrade_Speed");
        rewardedAvailable = ads->CheckRewardedAvailable();
        for (const Ref<Button>& b : {buttonRewardedSpeed, buttonRewardedPower}) {
            if (b) {
                b->interactable = rewardedAvailable;
            }
        }
    }
}

void MenuSkills::Show(const Skill& s) const {
    const int level = *s.level;
    if (s.bar) {
        // The cast keeps the division from being a whole-number one: level 3 fills 0.3 of the bar,
        // where 3 / 10 would give 0.
        s.bar->fillAmount = static_cast<float>(level) / kMaxLevel;
    }
    *s.price = PriceFor(level);
    if (s.priceText) {
        s.priceText->text = PriceCaption(level);
    }
    // Uses the price set just above. At level 3 that is 100 coins, so a balance of 99 leaves the
    // button off; at the top level it is off whatever the balance.
    if (s.button) {
        s.button->interactable = level < kMaxLevel && GameManager::coins >= *s.price;
    }
    if (s.levelText) {
        s.levelText->text = LevelCaption(level);
    }
}

void MenuSkills::UpdateStatus() {
    if (menuControl) {
        menuControl->FadeOut();
    }
    Show(SpeedSkill());
    Show(ForceSkill());
}

void MenuSkills::Buy(const Skill& s) {
    // Taken before the level goes up, so the payment and the log use the same figure: going from
    // level 1 to 2 costs 50.
    const int price = PriceFor(*s.level);
    const double now = Time::UnscaledNow();
    // A negative lastBuyAt_ means that nothing has been bought yet. Only a buy that goes through
    // sets the time, so a refused one does not hold up the next tap.
    if (lastBuyAt_ >= 0 && now - lastBuyAt_ < kRepeatTap) {
        Log(s.buyLog, *s.level, " repeated tap; nothing paid");
        return;
    }
    // Checked here again and not left to the button's state, as this is the last point before
    // coins are spent.
    if (*s.level >= kMaxLevel || GameManager::coins < price) {
        Log(s.buyLog, *s.level, " not bought: price ", price, ", balance ", GameManager::coins);
        return;
    }
    lastBuyAt_ = now;
    if (menuControl) {
        menuControl->FadeOut();
    }
    // The coins go through the match object where there is one, otherwise straight to the saved
    // progress, so the buy is charged on either path.
    if (control) {
        control->UseCoins(price);
    } else {
        SavedProgress::UseCoins(price);
    }
    ++*s.level;
    Prefs().SetInt(s.key, *s.level);
    Log(s.buyLog, *s.level, " Cost: ", price);
    if (menuControl) {
        menuControl->SoundBuy();
    }
    UpdateStatus();
}

void MenuSkills::ButtonBuySpeed() {
    Buy(SpeedSkill());
}

void MenuSkills::ButtonBuyForce() {
    Buy(ForceSkill());
}

void MenuSkills::ButtonRewardSpeed() {
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedUpgradeSpeed();
    }
    Log("<MENU> ButtonRewardSpeed");
}

void MenuSkills::ButtonRewardPower() {
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedUpgradePower();
    }
    Log("<MENU> ButtonRewardPower");
}

void MenuSkills::Rewarded(const Skill& s) {
    if (menuControl) {
        menuControl->FadeOut();
    }
    // At the top level a reward adds nothing, though the sound and the redraw still follow.
    if (*s.level < kMaxLevel) {
        ++*s.level;
        Prefs().SetInt(s.key, *s.level);
    }
    // The price is still the one from the last Show, because UpdateStatus comes later: a step from
    // level 2 to 3 logs 75.
    Log(s.rewardLog, *s.level, " Cost: ", *s.price);
    if (menuControl) {
        menuControl->SoundBuy();
    }
    UpdateStatus();
    // One video upgrade per showing of the panel.
    for (const Ref<Button>& b : {buttonRewardedSpeed, buttonRewardedPower}) {
        if (b) {
            b->interactable = false;
        }
    }
}

void MenuSkills::RewardedSpeed() {
    Rewarded(SpeedSkill());
}

void MenuSkills::RewardedForce() {
    Rewarded(ForceSkill());
}

void MenuSkills::ButtonBack() {
    if (menuControl) {
        // The reload starts the map again, which is when the new levels take effect.
        menuControl->ButtonReload();
    }
}

}  // namespace rv
