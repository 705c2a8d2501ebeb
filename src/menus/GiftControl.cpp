/*
 * Runs one showing of the gift panel as a sequence. Enabling the panel reads the stored level and
 * percent, sets a target and starts ShowMenu, which fills up to that target, saves the result and
 * then reveals the buttons that fit it. A speed-up reward raises the target and starts the same
 * sequence again from the percent reached so far. The buttons that leave for the next map all go
 * through NextMap.
 */
#include "menus/GiftControl.h"

#include "menus/RaraveduMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/RewardPictures.h"
#include "progress/PrefKeys.h"
#include "services/SuperADs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rv {
namespace {

void Show(const Ref<GameObject>& o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}

}  // namespace

int GiftControl::StoredLevel() {
    const int level = Prefs().GetInt(keys::kGiftLevel, keys::kGiftLevelDefault);
    if (level < 1) {
        LogWarning("<GIFTS> Stored GiftLevel ", level, " is below the first gift; using 1");
        return 1;
    }
    return level;
}

float GiftControl::StoredPercent() {
    const float percent = Prefs().GetFloat(keys::kGiftPercent, keys::kGiftPercentDefault);
    // NaN needs its own test because both range comparisons are false for it, and a clamp would
    // not bring it into range either.
    if (std::isnan(percent) || percent < 0 || percent > 1) {
        const float fixed = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 1.0f);
        LogWarning("<GIFTS> Stored GiftPercent ", percent, " is outside 0 to 1; using ", fixed);
        return fixed;
    }
    return percent;
}

void GiftControl::OnEnable() {
    Scene* scene = gameObject()->scene();
    menu = scene->FindObjectOfType<RaraveduMenu>();
    sound = GetComponent<AudioSource>();
    giftLevel = StoredLevel();
    giftPercent = StoredPercent();
    // A stored 0.4 aims for 0.6 with the default step, while 0.9 stops at 1 and the excess is
    // dropped.
    percentTarget = std::min(giftPercent + giftPercentAdd, 1.0f);
    accelerated_ = false;
    // Having unlocked the last gift leaves the level one past the count: with six pictures there
    // are five gifts, and level 6 ends here. This test, together with StoredLevel's minimum of 1,
    // keeps the picture index below in range.
    if (giftLevel > GiftCount()) {
        Log("<<GIFTS>> NO MORE GIFTS ! Ended! GiftLevel : ", giftLevel);
        if (menu) {
            menu->ButtonNextMap();
        }
        gameObject()->SetActive(false);
        return;
    }
    Log("<GIFTS> GiftLevel : ", giftLevel, " percent: ", giftPercent);
    const UiSprite& picture = giftImages[static_cast<size_t>(giftLevel)];
    RewardPictures::Prepare(picture);
    // Both images get the same picture; ShowProgress changes the fill of lockImage alone.
    for (Image* image : {giftImage.Get(), lockImage.Get()}) {
        if (image) {
            image->sprite = picture;
        }
    }
    showing_ = StartSequence(ShowMenu());
}

void GiftControl::ShowProgress() {
    if (lockImage) {
        lockImage->fillAmount = giftPercent;
    }
    if (textPercent) {
        char text[16];
        std::snprintf(text, sizeof text, "%.0f%%", 100.0 * giftPercent);
        textPercent->text = text;
    }
}

void GiftControl::Play(const AudioClipRef& clip) {
    if (sound && clip) {
        sound->clip = clip;
        sound->Play();
    }
}

void GiftControl::RefreshVideoButtons() {
    // Without an ads object the buttons keep whatever state they had.
    if (const SuperADs* ads = SuperADs::Find()) {
        const bool ready = ads->CheckRewardedAvailable();
        for (const Ref<GameObject>* b : {&buttonAccelerate, &buttonOpenGift}) {
            if (auto* button = *b ? (*b)->GetComponent<Button>() : nullptr) {
                button->interactable = ready;
            }
        }
    }
}

Sequence GiftControl::ShowMenu() {
    RefreshVideoButtons();
    // Everything is hidden first because the sequence can start again in the same showing, when
    // buttons from the earlier run may still be up.
    for (const Ref<GameObject>* b :
         {&buttonContinue, &buttonAccelerate, &buttonNoThanks, &buttonLoseGift, &buttonOpenGift}) {
        Show(*b, false);
    }
    ShowProgress();
    co_await Wait(0.1f);

    Play(soundCount);
    // At the default 0.025 per second a step of 0.2 takes about eight seconds. The min makes the
    // last step land exactly on the target, which ends the loop and lets the test for 1 below
    // succeed.
    while (giftPercent < percentTarget) {
        giftPercent = std::min(giftPercent + addUi * Time::DeltaTime(), percentTarget);
        ShowProgress();
        co_await EndOfFrame();
        // The counting sound is started again whenever it runs out before the fill does.
        if (sound && !sound->isPlaying()) {
            Play(soundCount);
        }
    }

    if (giftPercent >= 1) {
        if (textPercent) {
            textPercent->text.clear();
        }
        // Keeps the number of the gift just unlocked before giftLevel moves on; the claim and
        // ButtonUseIt need this one, not the next.
        giftReveived = giftLevel;
        // Unlocking gift 3 stores percent 0 and level 4, so the next showing begins the following
        // gift from empty. giftPercent itself stays at 1 for the rest of this showing.
        Prefs().SetFloat(keys::kGiftPercent, 0);
        ++giftLevel;
        Prefs().SetInt(keys::kGiftLevel, giftLevel);
        Play(soundUnlock);
        // Asked again now: a video that was still loading when the fill began
        // (the panel often opens right after the bonus video) has come since.
        RefreshVideoButtons();
        Show(buttonAccelerate, false);
        Show(buttonNoThanks, false);
        Show(buttonOpenGift, true);
        // The way to decline appears a second after the offer.
        co_await Wait(1.0f);
        Show(buttonLoseGift, true);
        co_return;
    }

    // Saved after the fill has ended, so a run stopped midway leaves the previous value in the
    // preferences.
    Prefs().SetFloat(keys::kGiftPercent, giftPercent);
    Play(soundLocked);
    Show(buttonOpenGift, false);
    Show(buttonLoseGift, false);
    // Set by the speed-up reward: when the gift is still short of full, no second video is
    // offered. The flag is used up here.
    if (onlyContinue) {
        Show(buttonAccelerate, false);
        Show(buttonNoThanks, false);
        Show(buttonContinue, true);
        onlyContinue = false;
        co_return;
    }
    RefreshVideoButtons();
    Show(buttonAccelerate, true);
    co_await Wait(1.0f);
    Show(buttonNoThanks, true);
}

void GiftControl::ButtonAccelerateGift() {
    Log("<GIFTS> ButtonAccelerateGift : ", giftLevel, " percent: ", giftPercent);
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedGiftProgression();
    }
}

void GiftControl::RewardAccelerateGift() {
    // One speed-up per showing, however many times the network reports it.
    if (accelerated_) {
        LogWarning("<GIFTS> RewardAccelerateGift ignored: this gift was already sped up");
        return;
    }
    accelerated_ = true;
    Log("<GIFTS> RewardAccelerateGift : ", giftLevel, " percent: ", giftPercent);
    // Counts from the fill shown at this moment, not from the old target: 0.2 goes on to 0.7, and
    // 0.6 is held at 1.
    percentTarget = std::min(giftPercent + 0.5f, 1.0f);
    onlyContinue = true;
    // The running sequence has to stop first, or two of them would advance giftPercent and switch
    // the same buttons.
    StopSequence(showing_);
    showing_ = StartSequence(ShowMenu());
}

void GiftControl::ButtonGiftClaim() {
    Log("<GIFTS> ButtonGiftClaim : Claim num: ", giftReveived);
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedGiftClaim(giftReveived);
    }
}

// Leaves Continue as the sole way on by hiding the other four buttons.
void GiftControl::ShowContinueButton() {
    Log("<GIFTS> ShowContinueButton ");
    if (menu) {
        menu->FadeOut();
    }
    for (const Ref<GameObject>* b :
         {&buttonAccelerate, &buttonNoThanks, &buttonLoseGift, &buttonOpenGift}) {
        Show(*b, false);
    }
    Show(buttonContinue, true);
}

void GiftControl::NextMap() {
    if (menu) {
        menu->SoundClick();
        menu->ButtonNextMap();
    }
}

void GiftControl::ButtonNoThanks() {
    NextMap();
}

void GiftControl::ButtonLoseGift() {
    NextMap();
}

void GiftControl::ButtonContinue() {
    NextMap();
}

void GiftControl::ButtonUseIt() {
    // Stores the number of the gift unlocked in this showing, which ShowMenu set when the fill
    // reached 1.
    Prefs().SetInt(keys::kWings, giftReveived);
    gameObject()->SetActive(false);
}

void GiftControl::ButtonSkipIt() {
    gameObject()->SetActive(false);
}

}  // namespace rv
