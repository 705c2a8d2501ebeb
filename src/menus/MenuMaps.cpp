/*
 * Builds the map list anew each time the menu is enabled and loads the map that is picked.
 * Enabling starts a sequence that waits a frame, finds the partners, has the map records loaded
 * and then calls PrepareMenu, which creates one button per record. An unlocked button calls
 * SelectMap with its record number, and SelectMap checks the record again before loading. Both
 * read the records from the match control when it has them, otherwise from the shared list.
 */
#include "menus/MenuMaps.h"

#include "match/Raravedu.h"
#include "menus/ItemButton.h"
#include "menus/RaraveduMenu.h"
#include "platform/core/Log.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/scene/Scene.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSprites.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"

#include <string>
#include <vector>

namespace rv {

// Codes 5, 7 and 9 fill one, two and three thirds of the strip and code 1 leaves it empty. Any
// other code shows nota as it stands, so a code of 6 with a nota of 0.5 fills half.
float MenuMaps::StarFill(int starCode, float nota) {
    switch (starCode) {
        case 1:
            return 0;
        case 5:
            return 0.33f;
        case 7:
            return 0.66f;
        case 9:
            return 1;
        default:
            return nota;
    }
}

// Fills in just the references that are still empty, so calling it from both Start and the
// sequence is harmless.
void MenuMaps::FindPartners() {
    Scene* scene = gameObject()->scene();
    if (!control) {
        control = scene->FindObjectOfType<Raravedu>();
    }
    if (!menuControl) {
        menuControl = scene->FindObjectOfType<RaraveduMenu>();
    }
}

void MenuMaps::Start() {
    FindPartners();
}

void MenuMaps::OnEnable() {
    StartSequence(PreparaDelay());
}

// One frame's wait, so the partners found at start are in place.
Sequence MenuMaps::PreparaDelay() {
    co_await EndOfFrame();
    FindPartners();
    // Comes before PrepareMenu because the list is drawn from the map records.
    if (menuControl) {
        menuControl->LoadMapsInfo();
    }
    PrepareMenu();
}

void MenuMaps::PrepareMenu() {
    if (!content) {
        return;
    }
    Scene* scene = gameObject()->scene();
    // The children are gathered first so that their parent's list is not being walked while they
    // are switched off and destroyed.
    std::vector<GameObject*> old;
    for (Transform* child : content->transform()->children()) {
        old.push_back(child->gameObject());
    }
    for (GameObject* o : old) {
        o->SetActive(false);  // out of the list's layout now; destroyed at the end of the frame
        scene->Destroy(o);
    }
    const Maps& maps = control && control->mapsInfo ? *control->mapsInfo : Maps::Shared();
    // The listeners hold this reference instead of a bare pointer and test it on each press, in
    // case the menu has gone by then.
    Ref<MenuMaps> self = this;
    for (size_t i = 0; i < maps.maps.size(); ++i) {
        const MapInfo& record = maps.maps[i];
        GameObject* o =
            prefabBotao.Instantiate(*scene, Vec3(0), Quat(1, 0, 0, 0), content->transform());
        auto* item = o ? o->GetComponent<ItemButton>() : nullptr;
        // Stops the whole list, since each further copy would come from the same template. Buttons
        // already made stay, and the scroll position is not reset.
        if (!item) {
            LogWarning("<MAP MENU> the button template has no ItemButton; list stopped at ", i);
            return;
        }
        item->index = static_cast<int>(i);
        if (item->title) {
            item->title->text = "Map #" + std::to_string(i + 1);
        }
        UiSprite picture;
        if (item->imageItem && UiSprites::Find(record.image, picture)) {
            item->imageItem->sprite = picture;
            item->imageItem->color = {1, 1, 1, 1};
        }
        if (item->imageStars) {
            // The raw value stands for locked maps; unlocked ones get it replaced through StarFill
            // further down.
            item->imageStars->fillAmount = record.nota;
        }
        if (item->imageLock) {
            item->imageLock->SetActive(record.stars <= 0);
        }
        // Zero or fewer stars means locked. The button is dimmed, made unpressable and given no
        // listener, and the loop moves on.
        if (record.stars <= 0) {
            if (item->imageItem) {
                item->imageItem->material = lockedMaterial;
            }
            if (item->imageBack) {
                item->imageBack->color = kLockedTint;
            }
            if (item->button) {
                item->button->interactable = false;
            }
            continue;
        }
        if (item->imageStars) {
            item->imageStars->fillAmount = StarFill(record.stars, record.nota);
        }
        if (item->imageItem) {
            item->imageItem->material = defaultMaterial;
        }
        if (item->button) {
            // Copied into the listener, so a press does not depend on the loop or on the button's
            // own field.
            const int num = item->index;
            item->button->AddListener([self, num] {
                if (self) {
                    self->SelectMap(num);
                }
            });
        }
    }
    if (scroll) {
        scroll->SetOffset(Vec2(0));
    }
}

// Takes the 0-based record number: record 4 is shown as Map #5 and loads build 5. A number outside
// the list, or a locked map, is logged and leaves both the preference and the current map alone.
void MenuMaps::SelectMap(int num) {
    const Maps& maps = control && control->mapsInfo ? *control->mapsInfo : Maps::Shared();
    if (num < 0 || num >= static_cast<int>(maps.maps.size())) {
        LogWarning("<MAP MENU> no map record ", num, "; nothing loaded");
        return;
    }
    const int build = num + 1;
    if (maps.maps[static_cast<size_t>(num)].stars <= 0) {
        Log("<MAP MENU> Map #", build, " is locked; nothing loaded");
        return;
    }
    Log("<MAP MENU> Selected map: ", build);
    // Stored before the load is requested, and even when there is no menu control to carry it out.
    Prefs().SetInt(keys::kLastMap, build);
    if (menuControl) {
        menuControl->LoadMapNumber(build);
    }
}

void MenuMaps::ButtonBack() {
    if (menuControl) {
        menuControl->SoundBack();
        menuControl->ButtonReload();
    }
}

void MenuMaps::ButtonPrivacy() {
    Log("<MAP MENU> privacy page requested");
    if (menuControl) {
        menuControl->SoundClick();
    }
    // Where there is no publisher SDK the press just makes its click.
    if (PublisherSdk* sdk = PublisherSdk::Api()) {
        sdk->ShowPrivacyPolicy();
    }
}

}  // namespace rv
