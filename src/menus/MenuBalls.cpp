/*
 * Shows one ball kind at a time from the shared or supplied list, with index as the page. Paging,
 * buying and using change index, the ownership flags or GameManager::ballOption, and then
 * UpdateItem redraws the page from them. The selected flags are derived from ballOption, so
 * UpdateSelected has to run after PutInUse and before UpdateItem. Ownership and the kind in use
 * are saved separately, through SaveSpheres and PutInUse.
 */
#include "menus/MenuBalls.h"

#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSprites.h"
#include "presentation/BallIcons.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/PrefKeys.h"
#include "progress/SavedProgress.h"
#include "services/SuperADs.h"

namespace rv {
namespace {

void ShowObject(const Ref<GameObject>& o, bool on) {
    if (o) {
        o->SetActive(on);
    }
}

void ShowButton(const Ref<Button>& b, bool on) {
    if (b) {
        b->gameObject()->SetActive(on);
    }
}

}  // namespace

// Zero when there is no list, so the range checks on index in the other methods also guard against
// a null balls pointer.
int MenuBalls::Count() const {
    return balls ? static_cast<int>(balls->balls.size()) : 0;
}

void MenuBalls::Start() {
    Scene* scene = gameObject()->scene();
    // References already set are kept; the lookups fill in the empty ones.
    if (!balls) {
        balls = &Balls::Shared();
    }
    if (!sound) {
        sound = GetComponent<AudioSource>();
    }
    if (!control) {
        control = scene->FindObjectOfType<Raravedu>();
    }
    if (!menuControl) {
        menuControl = scene->FindObjectOfType<RaraveduMenu>();
    }
    // Ownership has to be loaded before the check below, which reads the available flag of the
    // kind in use.
    LoadSpheres();
    index = GameManager::ballOption;
    if (index < 0 || index >= Count() || !balls->balls[static_cast<size_t>(index)].available) {
        // A damaged save: the kind in use must be one the player owns.
        LogWarning("<BALLS> kind ", index, " in use is not owned; kind 0 in use instead");
        index = 0;
        // Writes the replacement to the preferences too, so the next start does not meet the same
        // bad value.
        PutInUse(0);
    }
    UpdateSelected();
    UpdateItem();
    if (menuControl) {
        menuControl->SoundClick();
    }
    if (SuperADs* ads = SuperADs::Find(); ads && buttonCashRewarded) {
        buttonCashRewarded->interactable = ads->CheckRewardedAvailable();
    }
}

void MenuBalls::LoadSpheres() {
    if (!balls) {
        return;
    }
    SavedProgress::LoadSpheres(*balls);
    if (!balls->balls.empty() && !balls->balls[0].available) {
        // Kind 0 belongs to every player, whatever the stored string says.
        LogWarning("<BALLS> stored ownership leaves out kind 0; kept owned");
        balls->balls[0].available = true;
    }
}

void MenuBalls::SaveSpheres() {
    if (balls) {
        SavedProgress::SaveSpheres(*balls);
    }
}

void MenuBalls::UpdateSelected() {
    if (!balls) {
        return;
    }
    // Recomputes every flag, so the kind that was in use before loses its mark in the same pass.
    for (size_t i = 0; i < balls->balls.size(); ++i) {
        balls->balls[i].selected = static_cast<int>(i) == GameManager::ballOption;
    }
}

void MenuBalls::UpdateItem() {
    if (index < 0 || index >= Count()) {
        return;
    }
    const BallInfo& kind = balls->balls[static_cast<size_t>(index)];
    if (itemIcon) {
        UiSprite sprite;
        // BallIcons is asked first and the named sprite is the fallback; when neither has a
        // picture, the icon keeps the one it had.
        if (BallIcons::Find(index, sprite) || UiSprites::Find(kind.icon, sprite)) {
            itemIcon->sprite = sprite;
            itemIcon->color = {1, 1, 1, 1};
            itemIcon->preserveAspect = true;
        }
    }
    if (itemName) {
        itemName->text = kind.name;
    }
    if (itemPrice) {
        itemPrice->text = kind.available ? std::string() : std::to_string(kind.price);
    }
    // Use and buy share the page: exactly one of them is shown, and the coin appears with the
    // price.
    ShowButton(buttonUse, kind.available);
    ShowButton(buttonBuy, !kind.available);
    ShowObject(imageCoin, !kind.available);
    if (kind.available) {
        if (useText) {
            useText->text = UseCaption(kind.selected);
        }
        if (buttonUse) {
            // The kind already in use shows its caption but cannot be pressed.
            buttonUse->interactable = !kind.selected;
        }
    } else if (buttonBuy) {
        // A balance equal to the price is enough: 100 coins buy a kind costing 100. A negative
        // price marks the kind as impossible to buy, since paying it would add coins.
        buttonBuy->interactable = kind.price >= 0 && GameManager::coins >= kind.price;
    }
}

void MenuBalls::ButtonNextItem() {
    if (Count() == 0) {
        return;
    }
    // Wraps at the end: with five kinds, page 4 is followed by page 0.
    index = index + 1 >= Count() ? 0 : index + 1;
    UpdateItem();
    if (menuControl) {
        menuControl->SoundClick();
    }
}

void MenuBalls::ButtonPreviousItem() {
    if (Count() == 0) {
        return;
    }
    // Wraps the other way, from page 0 to the last kind.
    index = index - 1 < 0 ? Count() - 1 : index - 1;
    UpdateItem();
    if (menuControl) {
        menuControl->SoundClick();
    }
}

// Changes the value in memory and the stored one together, so the running game and the next start
// agree. Ownership is not checked here; callers do that first.
void MenuBalls::PutInUse(int kind) {
    GameManager::ballOption = kind;
    Prefs().SetInt(keys::kBall, kind);
}

void MenuBalls::ButtonBuy() {
    if (index < 0 || index >= Count()) {
        return;
    }
    BallInfo& kind = balls->balls[static_cast<size_t>(index)];
    // The button is offered only when these hold; a tap that slips past
    // (twice in one frame, or a stale button) must not pay again or run the
    // balance below zero.
    if (kind.available) {
        Log("<<BUY>> ", index, " ", kind.name, " already owned; nothing paid");
        return;
    }
    if (kind.price < 0 || GameManager::coins < kind.price) {
        Log("<<BUY>> ", index, " ", kind.name, " costs ", kind.price, ", balance ",
            GameManager::coins, "; nothing bought");
        return;
    }
    if (menuControl) {
        menuControl->FadeOut();
    }
    const int price = kind.price;
    // One of the two paths pays, never both: the match control when the scene has one, otherwise
    // the saved progress directly.
    if (control) {
        control->UseCoins(price);
    } else {
        SavedProgress::UseCoins(price);
    }
    // Set after the payment and before the redraw. From here on the ownership test above turns a
    // repeated tap away.
    kind.available = true;
    SaveSpheres();
    // A bought kind goes straight into use, without a press on the use button.
    PutInUse(index);
    UpdateSelected();
    UpdateItem();
    Log("<<BUY>> ", index, " ", kind.name, " ", price);
    if (menuControl) {
        menuControl->SoundBuy();
    }
}

void MenuBalls::ButtonUse() {
    if (index < 0 || index >= Count()) {
        return;
    }
    // Checked again here so that a stale press cannot put an unowned kind into the preferences.
    if (!balls->balls[static_cast<size_t>(index)].available) {
        Log("<BALLS> kind ", index, " is not owned; not put in use");
        return;
    }
    if (menuControl) {
        menuControl->FadeOut();
    }
    PutInUse(index);
    UpdateSelected();
    UpdateItem();
    if (menuControl) {
        menuControl->SoundSelect();
    }
}

void MenuBalls::ButtonBack() {
    if (menuControl) {
        menuControl->SoundBack();
        menuControl->ButtonReload();
    }
}

void MenuBalls::ButtonCashReward() {
    Log("<BALLS> ButtonCashReward");
    if (SuperADs* ads = SuperADs::Find()) {
        ads->ShowRewardedStoreCashCoins();
    }
    // One press per showing of the store, whether or not a video shows.
    if (buttonCashRewarded) {
        buttonCashRewarded->interactable = false;
    }
}

}  // namespace rv
