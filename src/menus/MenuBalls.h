// The ball store: pages through the ball kinds one at a time, buys a kind
// with coins, puts an owned kind in use, and offers 150 coins for a cash
// video. Ownership lives in "BALLS", the kind in use in "BALL"; the kind
// takes effect in play when the map reloads, which is what BACK does.
// A kind is bought at most once and never with coins the player lacks: a
// second tap on buy (the button has just turned into USE) pays nothing.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <string>

namespace rv {

class AudioSource;
class Balls;
class Button;
class Image;
class Raravedu;
class RaraveduMenu;
class Text;

class MenuBalls : public Component {
public:
    Balls* balls = nullptr;  // the shared list when left unset
    Ref<Image> itemIcon;
    Ref<Text> itemName;
    Ref<Text> itemPrice;
    Ref<GameObject> imageCoin;
    Ref<Button> buttonBuy;
    Ref<Button> buttonUse;
    Ref<Text> useText;
    int index = 0;
    int slot = 0;
    Ref<Raravedu> control;
    Ref<RaraveduMenu> menuControl;
    Ref<AudioSource> sound;
    Ref<Button> buttonCashRewarded;

    void Start() override;

    void ButtonNextItem();
    void ButtonPreviousItem();
    void ButtonBuy();
    void ButtonUse();
    void ButtonBack();
    void ButtonCashReward();

    void UpdateSelected();
    void UpdateItem();
    void LoadSpheres();
    void SaveSpheres();

    // The label of the use button for an owned kind.
    [[nodiscard]] static std::string UseCaption(bool inUse) { return inUse ? "IN USE" : "USE IT"; }

private:
    [[nodiscard]] int Count() const;
    void PutInUse(int kind);
};

}  // namespace rv
