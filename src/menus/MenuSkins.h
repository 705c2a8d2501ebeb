// The skin panel: six skins, unlocked in order as the gifts fill ("GiftLevel"
// at least k unlocks skin k). A claimed skin can be worn ("SKIN"); an
// unlocked one not yet claimed ("GiftClaim") shows its claim-by-video
// button. The marker sits on the worn skin's button. Skin 1 is always
// owned; its button and picture are the scene's own.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiSprite.h"

#include <array>
#include <vector>

namespace rv {

class Button;
class Image;
class Raravedu;
class RaraveduMenu;

class MenuSkins : public Component {
public:
    static constexpr int kSkins = 6;

    Ref<Raravedu> control;
    Ref<RaraveduMenu> menuControl;
    int giftLevel = 1;
    std::vector<bool> claimed = std::vector<bool>(kSkins, false);
    // Skin k's pieces at index k - 1 (claim objects for skins 2 to 6 at 1 to 5;
    // index 0 stays empty).
    std::array<Ref<Button>, kSkins> buttonSkin;
    std::array<Ref<GameObject>, kSkins> buttonClaim;
    std::array<Ref<Image>, kSkins> imageSkin;
    Ref<GameObject> selected;
    UiSprite iconNotOpen;
    std::array<UiSprite, kSkins> iconSkin;

    void Start() override;

    void ButtonSelectSkin(int num);
    void ButtonClaimGift(int num);
    void ButtonBack();
    void RewardedFinished();

    void PrepareMenu();
    void UpdateSelected();
    void LoadClaimedGifts();
};

}  // namespace rv
