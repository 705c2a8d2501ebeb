// The upgrade panel: speed and force from level 1 to 10, each next level
// for 25 x level + 25 coins or for a video (one video upgrade per showing).
// Levels live in GameManager and in "SPEED" and "FORCE"; the match reads
// them when the map reloads, which is what BACK does. A level is never
// bought past 10, nor with coins the player lacks, and a double tap on buy
// pays once.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <string>
#include <string_view>

namespace rv {

class AudioSource;
class Button;
class Image;
class Raravedu;
class RaraveduMenu;
class Text;

class MenuSkills : public Component {
public:
    static constexpr int kMaxLevel = 10;

    Ref<Raravedu> control;
    Ref<RaraveduMenu> menuControl;
    Ref<AudioSource> sound;
    Ref<Image> speedImage;
    Ref<Button> speedButton;
    Ref<Text> textSpeed;
    Ref<Text> textSpeedLevel;
    Ref<Text> textForceLevel;
    Ref<Image> forceImage;
    Ref<Button> forceButton;
    Ref<Text> textForce;
    int speedPrice = 10;
    int forcePrice = 10;
    bool rewardedAvailable = false;
    Ref<Button> buttonRewardedSpeed;  // may be absent
    Ref<Button> buttonRewardedPower;  // may be absent

    void Start() override;

    void ButtonBuySpeed();
    void ButtonBuyForce();
    void ButtonRewardSpeed();
    void ButtonRewardPower();
    void ButtonBack();
    void RewardedSpeed();
    void RewardedForce();
    void UpdateStatus();

    // Price of the level after `level`.
    [[nodiscard]] static int PriceFor(int level) { return 25 * level + 25; }
    // "Upgrade $ 50", or "Max" at the top level.
    [[nodiscard]] static std::string PriceCaption(int level);
    // "Level 3 of 10".
    [[nodiscard]] static std::string LevelCaption(int level);

private:
    struct Skill;
    [[nodiscard]] Skill SpeedSkill();
    [[nodiscard]] Skill ForceSkill();
    void Show(const Skill& s) const;
    void Buy(const Skill& s);
    void Rewarded(const Skill& s);

    double lastBuyAt_ = -1;
};

}  // namespace rv
