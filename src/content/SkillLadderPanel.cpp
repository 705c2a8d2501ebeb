// The speed and power panels: a table of the skill's ten levels under the
// title and the level line; UPGRADES goes back to the upgrade panel, BACK
// to the map's intro like every store panel.
#include "content/PanelKit.h"
#include "menus/MenuSkills.h"
#include "menus/RaraveduMenu.h"
#include "menus/SkillLadder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv {
namespace {

// Rows: the column heads, then level 1 to 10, downwards from `top`.
struct Rows {
    float top, step, height, width;
};
constexpr Rows kTall{390, 80, 70, 900};
constexpr Rows kWide{240, 50, 46, 1000};

// A column of the table: its centre's and its width's shares of a row.
struct Column {
    float x, width;
};

Text* Cell(Scene& scene, Transform* row, const char* name, const std::string& text, Column col,
           bool bold) {
    GameObject* o = panel::Element(scene, name, row, {kTall.width * col.width, kTall.height},
                                   {kTall.width * (col.x - 0.5f), 0});
    panel::Landscape(o, {kWide.width * col.width, kWide.height}, {kWide.width * (col.x - 0.5f), 0});
    Text* t = panel::Label(o, text, 46, bold);
    t->bestFit = true;  // smaller in the landscape rows
    t->minSize = 28;
    t->maxSize = 46;
    return t;
}

GameObject* Row(Scene& scene, Transform* content, const std::string& name, int index) {
    const float k = static_cast<float>(index);
    GameObject* o = panel::Element(scene, name.c_str(), content, {kTall.width, kTall.height},
                                   {0, kTall.top - kTall.step * k});
    panel::Landscape(o, {kWide.width, kWide.height}, {0, kWide.top - kWide.step * k});
    return o;
}

}  // namespace

GameObject* BuildSkillLadder(Scene& scene, Transform* canvas, RaraveduMenu* menu, bool speed) {
    Ref<RaraveduMenu> self = menu;
    GameObject* p = panel::StorePanel(scene, canvas, menu, speed ? "menuSpeed" : "menuPower",
                                      speed ? "SPEED" : "POWER",
                                      panel::Call(self, &RaraveduMenu::ButtonReload));
    auto* ladder = p->AddComponent<SkillLadder>();
    ladder->skill = speed ? SkillLadder::Skill::speed : SkillLadder::Skill::force;
    Transform* c = panel::ContentOf(p);

    GameObject* level = panel::Element(scene, "Level", c, {900, 70}, {0, 470});
    panel::Landscape(level, {900, 60}, {0, 300});
    ladder->textLevel = panel::Label(level, "", 52, false);

    // Two columns for speed, three for force (level, throw, damage taken);
    // what each level gives never changes, only which row is marked.
    const SkillLadder::Skill skill = ladder->skill;
    const Column levelColumn{0.13f, 0.24f};
    const Column value = speed ? Column{0.62f, 0.68f} : Column{0.46f, 0.3f};
    const Column damage{0.8f, 0.36f};
    Transform* head = Row(scene, c, "Heads", 0)->transform();
    panel::Localised(Cell(scene, head, "Level", "LEVEL", levelColumn, true), "LEVEL");
    const char* valueHead = speed ? "WALK SPEED" : "THROW";
    panel::Localised(Cell(scene, head, "Value", valueHead, value, true), valueHead);
    if (!speed) {
        panel::Localised(Cell(scene, head, "Damage", "DAMAGE TAKEN", damage, true), "DAMAGE TAKEN");
    }
    for (int n = 1; n <= MenuSkills::kMaxLevel; ++n) {
        GameObject* row = Row(scene, c, "Row" + std::to_string(n), n);
        ladder->rowBacks.emplace_back(panel::Picture(row, UiShape::RoundedRect, {0, 0, 0, 0.35f}));
        Transform* r = row->transform();
        Cell(scene, r, "Level", std::to_string(n), levelColumn, true);
        ladder->rowValues.emplace_back(
            Cell(scene, r, "Value", SkillLadder::ValueCaption(skill, n), value, false));
        if (!speed) {
            ladder->rowDamage.emplace_back(
                Cell(scene, r, "Damage", SkillLadder::DamageCaption(n), damage, false));
        }
    }

    Transform* back = c->Find("buttonBack");
    back->gameObject()->GetComponent<RectTransform>()->anchoredPosition = {250, -560};
    back->gameObject()->GetComponent<RectTransform>()->sizeDelta = {440, 160};
    Button* upgrades =
        panel::ButtonWith(scene, "buttonUpgrades", c, {-250, -560}, {440, 160}, panel::kBlue,
                          "UPGRADES", panel::Call(self, &RaraveduMenu::MenuSkills));
    panel::Landscape(upgrades->gameObject(), {440, 160}, {-300, -380});
    ladder->Refresh();
    p->SetActive(false);
    return p;
}

}  // namespace rv
