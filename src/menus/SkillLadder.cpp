/*
 * Fills the level table of one skill with colours and a caption. Each time the panel is enabled,
 * the saved level is read again, written as text, and compared with each row's number to pick its
 * colours. The caption functions are static and turn the match controller's figures into text.
 */
#include "menus/SkillLadder.h"

#include "match/Raravedu.h"
#include "menus/MenuSkills.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progress/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace rv {
namespace {

constexpr Color kReached{1, 0.86f, 0.3f, 0.9f};  // the level the player has
constexpr Color kBelow{1, 1, 1, 0.16f};          // levels already passed
constexpr Color kAhead{0, 0, 0, 0.35f};          // levels still to buy
constexpr Color kValueOn{1, 1, 1, 1};
constexpr Color kValueOff{1, 1, 1, 0.5f};

}  // namespace

int SkillLadder::LevelOf(Skill s) {
    const int level = s == Skill::speed ? GameManager::speedLevel : GameManager::forceLevel;
    // Row lookups rely on this range: a saved 0 counts as level 1, and anything above the maximum
    // counts as the maximum.
    return std::clamp(level, 1, MenuSkills::kMaxLevel);
}

std::string SkillLadder::ValueCaption(Skill s, int level) {
    char text[32];
    if (s == Skill::speed) {
        std::snprintf(text, sizeof text, "%.1f m/s", Raravedu::WalkSpeedAt(level));
    } else {
        std::snprintf(text, sizeof text, "%.0f", Raravedu::ThrowForceAt(level));
    }
    return text;
}

std::string SkillLadder::DamageCaption(int forceLevel) {
    // Rounds instead of truncating, so float error cannot lose a percent: a resistance of 0.1
    // gives 100 * 0.9, shown as "90%".
    const int taken = static_cast<int>(std::lround(100 * (1 - Raravedu::HitResistAt(forceLevel))));
    return std::to_string(taken) + "%";
}

void SkillLadder::OnEnable() {
    Refresh();
}

void SkillLadder::Refresh() {
    const int level = LevelOf(skill);
    if (textLevel) {
        textLevel->text = MenuSkills::LevelCaption(level);
    }
    for (size_t i = 0; i < rowBacks.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (rowBacks[i]) {
            // At level 3, row 3 is highlighted, rows 1 and 2 get the faint tint and row 4 onward
            // the dark one.
            rowBacks[i]->color = row == level ? kReached : row < level ? kBelow : kAhead;
        }
        for (const std::vector<Ref<Text>>* column : {&rowValues, &rowDamage}) {
            // The columns may be shorter than rowBacks, and rowDamage is empty for speed.
            if (i < column->size() && (*column)[i]) {
                (*column)[i]->color = row <= level ? kValueOn : kValueOff;
            }
        }
    }
}

}  // namespace rv
