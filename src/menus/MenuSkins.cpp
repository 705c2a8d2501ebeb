/*
 * Sets each skin's button and picture from the gift level and the list of claimed gifts, and keeps
 * the marker on the worn skin. Start reads both and calls PrepareMenu, which closes skins 2 to 6,
 * opens those reached and then places the marker. Choosing a skin stores it and moves the marker.
 * Claiming only asks for a video; RewardedFinished reads the claims again and rebuilds the panel.
 */
#include "menus/MenuSkins.h"

#include "match/Raravedu.h"
#include "menus/GiftControl.h"
#include "menus/RaraveduMenu.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "presentation/RewardPictures.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"
#include "services/SuperADs.h"

namespace rv {

void MenuSkins::Start() {
    Scene* scene = gameObject()->scene();
    control = scene->FindObjectOfType<Raravedu>();
    menuControl = scene->FindObjectOfType<RaraveduMenu>();
    LoadClaimedGifts();
    giftLevel = GiftControl::StoredLevel();
    PrepareMenu();
}

void MenuSkins::LoadClaimedGifts() {
    SavedProgress::LoadClaimedGifts(claimed);
}

void MenuSkins::PrepareMenu() {
    RewardPictures::Prepare(iconNotOpen);
    for (size_t i = 0; i < imageSkin.size(); ++i) {
        RewardPictures::Prepare(iconSkin[i]);
        if (imageSkin[i]) {
            RewardPictures::Prepare(imageSkin[i]->sprite);  // skin 1's own picture
        }
    }
    // All of them go back to the closed state first, so the method can run again on a panel
    // already in use. Here k is the skin's number and i its place in the arrays.
    for (int k = 2; k <= kSkins; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        if (buttonSkin[i]) {
            buttonSkin[i]->interactable = false;
        }
        if (imageSkin[i]) {
            imageSkin[i]->sprite = iconNotOpen;
        }
        if (buttonClaim[i]) {
            buttonClaim[i]->SetActive(false);
        }
    }
    // The claim buttons can be pressed only while a video is ready. Without an ad component they
    // keep their authored state.
    if (const SuperADs* ads = SuperADs::Find()) {
        const bool ready = ads->CheckRewardedAvailable();
        for (const Ref<GameObject>& claim : buttonClaim) {
            if (auto* button = claim ? claim->GetComponent<Button>() : nullptr) {
                button->interactable = ready;
            }
        }
    }
    // The same as giftLevel at least k: level 3 opens skins 2 and 3 and the loop ends at 4.
    for (int k = 2; k <= kSkins && giftLevel > k - 1; ++k) {
        const auto i = static_cast<size_t>(k - 1);
        if (imageSkin[i]) {
            imageSkin[i]->sprite = iconSkin[i];
        }
        // A skin that is reached shows its picture either way, but it can be worn only once
        // claimed; until then it gets the claim button instead.
        if (claimed[i]) {
            if (buttonSkin[i]) {
                buttonSkin[i]->interactable = true;
            }
        } else if (buttonClaim[i]) {
            buttonClaim[i]->SetActive(true);
        }
    }
    UpdateSelected();
}

void MenuSkins::UpdateSelected() {
    const int skin = Prefs().GetInt(keys::kSkin, keys::kSkinDefault);
    if (skin < 1 || skin > kSkins || !selected) {
        return;  // an unknown skin leaves the marker where it stands
    }
    const Ref<Button>& button = buttonSkin[static_cast<size_t>(skin - 1)];
    auto* marker = selected->GetComponent<RectTransform>();
    const auto* target = button ? button->GetComponent<RectTransform>() : nullptr;
    if (!marker || !target) {
        return;
    }
    // The marker and the buttons share a parent: its place is the button's,
    // a frame as wide in either orientation.
    const Vec2 frame = marker->sizeDelta - target->sizeDelta;
    marker->anchorMin = target->anchorMin;
    marker->anchorMax = target->anchorMax;
    marker->anchoredPosition = target->anchoredPosition;
    // This gives the marker its own size back: a marker of 120 over a button of 100 makes a frame
    // of 20, and 100 + 20 is 120 again. The frame must therefore be taken before this line.
    marker->sizeDelta = target->sizeDelta + frame;
    marker->landscape = target->landscape;
    if (marker->landscape) {
        marker->landscape->sizeDelta += frame;
    }
}

void MenuSkins::ButtonSelectSkin(int num) {
    Log("<MENUSKIN> ButtonSelectSkin: ", num);
    // Stored before the marker moves, because UpdateSelected reads the worn skin from the store
    // and is not told the number.
    SavedProgress::SelectSkin(num);
    UpdateSelected();
}

void MenuSkins::ButtonClaimGift(int num) {
    Log("<MENUSKIN> ButtonClaimGift: ", num);
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedSkinStore(num);
    }
}

void MenuSkins::ButtonBack() {
    if (menuControl) {
        menuControl->ButtonReload();
    }
}

void MenuSkins::RewardedFinished() {
    Log("<RewardedFinished> ButtonClaimGift ");
    if (menuControl) {
        menuControl->FadeOut();
    }
    // Only the claims are read again; giftLevel keeps the value that Start read.
    LoadClaimedGifts();
    PrepareMenu();
}

}  // namespace rv
