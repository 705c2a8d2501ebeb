// The upgrade panel: a block for speed and one for force, each with its
// name, level line, bar, buy button, video button and a "?" that opens the
// skill's own panel; one above the other in portrait, side by side in landscape.
#include "content/PanelKit.h"
#include "menus/MenuSkills.h"
#include "menus/RaraveduMenu.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rv {
namespace {

struct SkillBlock {
    Image* bar;
    Button* buy;
    Text* price;
    Text* level;
    Button* video;
};

// A skill's block is wide in portrait (buy and video side by side) and tall
// in landscape (one under the other). Its pieces follow the block's own
// shape, so each piece is placed twice: `tall` first, then `wide`, which
// the interface uses while the block is wider than tall.
GameObject* Piece(Scene& scene, const char* name, Transform* block, Vec2 tallSize, Vec2 tallAt,
                  Vec2 wideSize, Vec2 wideAt) {
    GameObject* o = panel::Element(scene, name, block, tallSize, tallAt);
    panel::Landscape(o, wideSize, wideAt);
    return o;
}

// The "?" in a block's corner opens the skill's own panel: every level and what it gives.
void AboutButton(Scene& scene, Transform* block, const Ref<RaraveduMenu>& menu,
                 void (RaraveduMenu::*about)()) {
    Button* b = panel::ButtonWith(scene, "buttonAbout", block, {165, -200}, {150, 150},
                                  {0.35f, 0.38f, 0.5f, 1}, "?", panel::Call(menu, about), false);
    panel::Landscape(b->gameObject(), {150, 150}, {385, 140});  // the wide block, as in Piece
}

SkillBlock Block(Scene& scene, Transform* content, const char* name, const char* caption, float y,
                 float landscapeX, const Ref<MenuSkills>& self, void (MenuSkills::*buy)(),
                 void (MenuSkills::*video)()) {
    GameObject* block = panel::Element(scene, name, content, {940, 440}, {0, y});
    panel::Landscape(block, {580, 600}, {landscapeX, 10});
    Transform* b = block->transform();
    panel::Picture(block, UiShape::RoundedRect, {0, 0, 0, 0.3f});
    GameObject* title = Piece(scene, "Caption", b, {540, 90}, {0, 235}, {800, 90}, {0, 165});
    panel::Localised(panel::Label(title, caption, 72), caption);
    GameObject* level = Piece(scene, "Level", b, {540, 60}, {0, 160}, {800, 70}, {0, 90});
    SkillBlock s{};
    s.level = panel::Label(level, MenuSkills::LevelCaption(1), 52, false);
    GameObject* back = Piece(scene, "BarBack", b, {520, 50}, {0, 90}, {820, 50}, {0, 20});
    panel::Picture(back, UiShape::RoundedRect, {0, 0, 0, 0.5f});
    GameObject* fill = Piece(scene, "Bar", b, {508, 38}, {0, 90}, {808, 38}, {0, 20});
    s.bar = panel::Picture(fill, UiShape::White, panel::kGold);
    s.bar->type = ImageType::Filled;
    s.bar->fillMethod = FillMethod::Horizontal;
    s.buy = panel::ButtonWith(scene, "buttonBuy", b, {0, -20}, {500, 150}, panel::kGreen,
                              MenuSkills::PriceCaption(1), panel::Call(self, buy), false);
    panel::Landscape(s.buy->gameObject(), {560, 150}, {-150, -120});
    s.price = s.buy->gameObject()->GetComponentInChildren<Text>();
    s.video = panel::ButtonWith(scene, "buttonVideo", b, {-85, -200}, {330, 150},
                                {0.85f, 0.6f, 0.1f, 1}, "+1", panel::Call(self, video), false);
    panel::Landscape(s.video->gameObject(), {260, 150}, {300, -120});
    GameObject* play = panel::Element(scene, "Play", s.video->transform(), {64, 64}, {-80, 0});
    panel::Picture(play, UiShape::Play, {1, 1, 1, 1});
    return s;
}

}  // namespace

GameObject* BuildMenuSkills(Scene& scene, Transform* canvas, RaraveduMenu* menu) {
    GameObject* o = scene.CreateObject("MenuSkillsControl");
    auto* skills = o->AddComponent<MenuSkills>();
    Ref<MenuSkills> self = skills;
    skills->menuControl = menu;
    GameObject* p = panel::StorePanel(scene, canvas, menu, "menuSkills", "UPGRADES",
                                      panel::Call(self, &MenuSkills::ButtonBack));
    o->transform()->SetParent(p->transform(), false);
    Transform* c = panel::ContentOf(p);
    const SkillBlock speed = Block(scene, c, "Speed", "SPEED", 245, -310, self,
                                   &MenuSkills::ButtonBuySpeed, &MenuSkills::ButtonRewardSpeed);
    const SkillBlock force = Block(scene, c, "Force", "POWER", -235, 310, self,
                                   &MenuSkills::ButtonBuyForce, &MenuSkills::ButtonRewardPower);
    const Ref<RaraveduMenu> hub = menu;
    AboutButton(scene, c->Find("Speed"), hub, &RaraveduMenu::MenuSpeed);
    AboutButton(scene, c->Find("Force"), hub, &RaraveduMenu::MenuPower);
    skills->speedImage = speed.bar;
    skills->speedButton = speed.buy;
    skills->textSpeed = speed.price;
    skills->textSpeedLevel = speed.level;
    skills->buttonRewardedSpeed = speed.video;
    skills->forceImage = force.bar;
    skills->forceButton = force.buy;
    skills->textForce = force.price;
    skills->textForceLevel = force.level;
    skills->buttonRewardedPower = force.video;
    p->SetActive(false);
    menu->skillsPanel = skills;
    return p;
}

}  // namespace rv
