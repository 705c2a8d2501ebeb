// The speed and power panels: every level of one skill with what it gives
// in play, the level reached marked, the levels still to buy dimmed. Shown
// from the upgrade panel's "?" on each skill; refreshed at every showing,
// so a level bought a moment ago is marked. The figures come from the
// match controller's own rules, so the table cannot promise what play
// does not give.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <string>
#include <vector>

namespace rv {

class Image;
class Text;

class SkillLadder : public Component {
public:
    enum class Skill { speed, force };

    Skill skill = Skill::speed;
    std::vector<Ref<Image>> rowBacks;  // one per level, level 1 first
    std::vector<Ref<Text>> rowValues;  // the same: walking speed, or throw force (set when built)
    std::vector<Ref<Text>> rowDamage;  // force only: the share of a hit taken (the same)
    Ref<Text> textLevel;               // "Level 3 of 10"

    void OnEnable() override;
    void Refresh();

    // What a level gives: the walking speed ("9.5 m/s") or the throw force ("26").
    [[nodiscard]] static std::string ValueCaption(Skill skill, int level);
    // The share of a hit's energy loss taken at a force level: "90%".
    [[nodiscard]] static std::string DamageCaption(int forceLevel);
    // The level reached, from 1 to 10 whatever the save holds.
    [[nodiscard]] static int LevelOf(Skill skill);
};

}  // namespace rv
