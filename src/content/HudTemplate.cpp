// The interface of a map scene: one canvas (reference 1080x1920) with the
// heads-up display (knock-out counter, clock and its bar, balls left, energy
// bar, the floating stick in the lower part of the screen, the tap marker),
// the pause button), the intro, pause, finished, lose and last-map panels,
// simple store panels, the ad countdown, the tutorial texts and the flashes,
// wired into the screen controller. On a phone 360 dp across a canvas unit
// is a third of a dp, so buttons are at least 150 units high: 48 dp and more.
//
// Portrait first. Each panel's pieces sit in groups that keep their designed
// size and shrink to fit the safe area of any screen; in landscape the
// groups move side by side (information on the left, buttons on the right),
// below the coin counter in the top-right corner.
#include "content/PanelKit.h"
#include "content/SceneMotion.h"
#include "content/Templates.h"
#include "menus/MenuSettings.h"
#include "menus/RaraveduMenu.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSprites.h"
#include "presentation/EnemyMarker.h"
#include "presentation/FirstHints.h"
#include "presentation/ScaleAnim.h"
#include "presentation/TextManager.h"
#include "presentation/TextSetLanguage.h"

#include <optional>

namespace rv {
namespace {

// A "Play" trigger that makes the element swell and settle (counter, energy bar).
const std::shared_ptr<AnimatorController>& PulseController() {
    static const auto controller = [] {
        auto clip = std::make_shared<AnimationClip>("Pulse", 0.35f, false);
        clip->KeyProperty("", AnimatedProperty::ScaleUniform, 0, 1);
        clip->KeyProperty("", AnimatedProperty::ScaleUniform, 0.1f, 1.25f);
        clip->KeyProperty("", AnimatedProperty::ScaleUniform, 0.35f, 1);
        auto c = std::make_shared<AnimatorController>("Pulse");
        c->AddTrigger("Play");
        c->AddState("Idle", nullptr);
        c->AddState("Pulse", clip);
        auto& t = c->AddAnyStateTransition("Pulse").If("Play").Duration(0);
        t.canTransitionToSelf = true;
        c->AddTransition("Pulse", "Idle").ExitTime(1).Duration(0);
        c->SetDefaultState("Idle");
        return c;
    }();
    return controller;
}

// A landscape placement: `size` units with its pivot at `at` from `anchor`.
RectPlacement Place(Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 at) {
    return {anchor, anchor, pivot, size, at};
}

// Gives an element a landscape place in the middle of its parent's.
void Landscape(GameObject* o, Vec2 size, Vec2 at) {
    o->GetComponent<RectTransform>()->landscape = Place({0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
}

// A button listener that calls a screen operation while the screen lives.
std::function<void()> Call(const Ref<RaraveduMenu>& menu, void (RaraveduMenu::*op)()) {
    return [menu, op] {
        if (menu) {
            (menu.Get()->*op)();
        }
    };
}

struct Ui {
    Scene& scene;

    GameObject* Element(const char* name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax,
                        Vec2 pivot, Vec2 size, Vec2 at) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->SetAnchors(anchorMin, anchorMax);
        r->pivot = pivot;
        r->sizeDelta = size;
        r->anchoredPosition = at;
        return o;
    }
    // A group of a panel's pieces: `size` canvas units centred at `at` from the
    // parent's centre in portrait; `landscape` places it while the screen is
    // wider than tall. It shrinks to fit the safe area when it must.
    GameObject* Group(const char* name, Transform* parent, Vec2 size, Vec2 at,
                      std::optional<RectPlacement> landscape = std::nullopt) {
        GameObject* o = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
        auto* r = o->GetComponent<RectTransform>();
        r->landscape = landscape;
        r->shrinkToFit = true;
        return o;
    }
    // Where groups centre: the whole parent in portrait; in landscape the
    // part from `fromX` to `toX` (fractions of the width), keeping `bottom`
    // and `top` canvas units free.
    Transform* Column(const char* name, Transform* parent, float fromX, float toX, float bottom,
                      float top) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->Stretch();
        r->landscape = RectPlacement{
            {fromX, 0}, {toX, 1}, {0.5f, 0.5f}, {0, -(bottom + top)}, {0, (bottom - top) / 2}};
        return o->transform();
    }
    GameObject* Panel(const char* name, Transform* parent, Color background) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->Stretch();
        // A backdrop covers the whole screen; a panel without one (the HUD)
        // keeps its pieces inside the safe area.
        r->ignoreSafeArea = background.a > 0;
        if (background.a > 0) {
            auto* img = o->AddComponent<Image>();
            img->color = background;
        }
        return o;
    }
    Image* Picture(GameObject* o, UiShape shape, Color color, bool touches = false) {
        auto* img = o->AddComponent<Image>();
        img->sprite = UiSprites::Get(shape);
        img->color = color;
        img->raycastTarget = touches;
        if (shape == UiShape::RoundedRect) {
            img->type = ImageType::Sliced;
        }
        return img;
    }
    // A label whose text is the localisation key `key`'s, set again each
    // time it is shown.
    Text* Localised(Text* t, const std::string& key) {
        t->text = TextManager::GetText(key);
        t->gameObject()->AddComponent<TextSetLanguage>()->textId = key;
        return t;
    }
    Text* Label(GameObject* o, const std::string& text, float size, bool bold = true,
                HorizontalAlign align = HorizontalAlign::Center) {
        auto* t = o->AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->bold = bold;
        t->horizontalAlign = align;
        t->color = {1, 1, 1, 1};
        GiveRim(*t);
        return t;
    }
    // `anchor` is the point of the parent that `at` is measured from.
    // A caption the screens write themselves (a value, a sign) is not a key:
    // `localise` false leaves it alone.
    Button* ButtonWith(const char* name, Transform* parent, Vec2 at, Vec2 size, Color color,
                       const std::string& caption, std::function<void()> click,
                       Vec2 anchor = {0.5f, 0.5f}, bool localise = true) {
        GameObject* o = Element(name, parent, anchor, anchor, {0.5f, 0.5f}, size, at);
        Picture(o, UiShape::RoundedRect, color, true);
        auto* b = o->AddComponent<Button>();
        b->AddListener(std::move(click));
        GameObject* label =
            Element("Label", o->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        Text* text = Label(label, caption, size.y * 0.42f);
        if (localise) {
            Localised(text, caption);
        }
        return b;
    }
    GameObject* Flash(const char* name, Transform* parent, Color color, float seconds) {
        GameObject* o = Panel(name, parent, {0, 0, 0, 0});
        auto* img = o->AddComponent<Image>();
        img->color = color;
        img->raycastTarget = false;  // never keeps a touch from the world
        auto* f = o->AddComponent<FlashOverlay>();
        f->alpha = color.a;
        f->seconds = seconds;
        o->SetActive(false);
        return o;
    }
};

void BuildGame(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* game = ui.Panel("menuGame", canvas, {0, 0, 0, 0});
    menu->menuGame = game;
    Transform* g = game->transform();

    // The stick takes the lower part of the screen; taps above it throw. It
    // lives beside the HUD, not in it: the tutorial walks without the HUD.
    GameObject* zone =
        ui.Element("JoystickZone", canvas, {0, 0}, {1, 0.4f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* stick = zone->AddComponent<Joystick>();
    GameObject* base = ui.Element("joystickBack", zone->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {320, 320}, {0, 0});
    Image* baseImage = ui.Picture(base, UiShape::Ring, {1, 1, 1, 0.55f});
    GameObject* knob = ui.Element("joystick", base->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {0.5f, 0.5f}, {140, 140}, {0, 0});
    Image* knobImage = ui.Picture(knob, UiShape::Circle, {1, 1, 1, 0.8f});
    stick->background = baseImage;
    stick->knob = knobImage;
    stick->radius = 150;
    menu->joystickBack = baseImage;
    menu->joystick = knobImage;

    GameObject* bar = ui.Element("TopBar", g, {0, 1}, {1, 1}, {0.5f, 1}, {-24, 178}, {0, -12});
    ui.Picture(bar, UiShape::RoundedRect, {0.04f, 0.07f, 0.16f, 0.62f});

    GameObject* enemies =
        ui.Element("textEnemies", g, {0, 1}, {0, 1}, {0, 1}, {360, 150}, {36, -26});
    menu->textEnemies = ui.Label(enemies, "Knocked out \n0 of 0", 44, true, HorizontalAlign::Left);
    enemies->AddComponent<Animator>()->SetController(PulseController());

    GameObject* time =
        ui.Element("textTime", g, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {320, 90}, {0, -22});
    menu->textTime = ui.Label(time, "1:30", 70);
    GameObject* timeBack =
        ui.Element("TimeBack", g, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {240, 26}, {0, -130});
    ui.Picture(timeBack, UiShape::RoundedRect, {1, 1, 1, 0.25f});
    GameObject* timeFill =
        ui.Element("imageTime", g, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {240, 26}, {0, -130});
    Image* timeImage = ui.Picture(timeFill, UiShape::White, {1, 0.82f, 0.2f, 1});
    timeImage->type = ImageType::Filled;
    timeImage->fillMethod = FillMethod::Horizontal;
    menu->imageTime = timeImage;

    GameObject* ballIcon =
        ui.Element("ballIconUI", g, {1, 1}, {1, 1}, {0.5f, 0.5f}, {78, 78}, {-250, -88});
    menu->ballIconUI = ui.Picture(ballIcon, UiShape::Circle, {0.9f, 0.15f, 0.15f, 1});
    GameObject* balls =
        ui.Element("textBalls", g, {1, 1}, {1, 1}, {1, 0.5f}, {150, 90}, {-36, -88});
    menu->textBalls = ui.Label(balls, "x 0", 60, true, HorizontalAlign::Left);

    GameObject* heart = ui.Element("EnergyIcon", g, {0, 1}, {0, 1}, {0, 1}, {64, 64}, {36, -208});
    ui.Picture(heart, UiShape::Heart, {1, 0.3f, 0.35f, 1});
    GameObject* energyBack =
        ui.Element("EnergyBack", g, {0, 1}, {0, 1}, {0, 1}, {420, 44}, {112, -218});
    ui.Picture(energyBack, UiShape::RoundedRect, {0, 0, 0, 0.5f});
    GameObject* energy = ui.Element("energyBar", g, {0, 1}, {0, 1}, {0, 1}, {412, 36}, {116, -222});
    Image* energyImage = ui.Picture(energy, UiShape::White, {1, 1, 1, 1});
    energyImage->type = ImageType::Filled;
    menu->energyBar = energyImage;
    auto* pulse = energy->AddComponent<Animator>();
    pulse->SetController(PulseController());
    menu->energyAnim = pulse;

    GameObject* aim =
        ui.Element("aimUI", g, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 60}, {0, 80});
    menu->aimUI = ui.Picture(aim, UiShape::Ring, {1, 1, 1, 0.6f});
    GameObject* shoot =
        ui.Element("shootUI", g, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90}, {0, 80});
    menu->shootUI = ui.Picture(shoot, UiShape::Circle, {1, 1, 1, 0.4f});

    Ref<RaraveduMenu> self = menu;
    GameObject* pause =
        ui.Element("buttonPause", g, {1, 1}, {1, 1}, {1, 1}, {150, 150}, {-36, -300});
    ui.Picture(pause, UiShape::RoundedRect, {0.04f, 0.07f, 0.16f, 0.62f}, true);
    pause->AddComponent<Button>()->AddListener(Call(self, &RaraveduMenu::ButtonPause));
    GameObject* pauseIcon = ui.Element("Icon", pause->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {76, 76}, {0, 0});
    ui.Picture(pauseIcon, UiShape::Pause, {1, 1, 1, 1});

    GameObject* marker =
        ui.Element("shootPointUI", g, {0, 0}, {0, 0}, {0.5f, 0.5f}, {120, 120}, {0, 0});
    ui.Picture(marker, UiShape::Ring, {1, 0.9f, 0.3f, 0.9f});
    marker->SetActive(false);
    menu->shootPointUI = marker;

    // Subtle: small, half see-through, at the very edge.
    GameObject* threat =
        ui.Element("enemyMarker", g, {0, 0}, {0, 0}, {0.5f, 0.5f}, {84, 84}, {0, 0});
    ui.Picture(threat, UiShape::Arrow, {1, 0.35f, 0.2f, 0.75f})->SetEnabled(false);
    threat->AddComponent<EnemyMarker>();
}

// The first-minute hints, beside the HUD like the stick (the tutorial has
// no HUD): where the thumb drags, and where a tap throws.
void BuildHints(Ui& ui, Transform* canvas) {
    GameObject* root =
        ui.Element("FirstHints", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* hints = root->AddComponent<FirstHints>();
    const Color hint{1, 1, 1, 0.85f};

    GameObject* move = ui.Element("moveHint", root->transform(), {0.5f, 0.2f}, {0.5f, 0.2f},
                                  {0.5f, 0.5f}, {260, 260}, {0, 0});
    ui.Picture(move, UiShape::Ring, hint);
    GameObject* thumb = ui.Element("Thumb", move->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {0.5f, 0.5f}, {90, 90}, {0, 0});
    ui.Picture(thumb, UiShape::Circle, hint);
    GameObject* arrow = ui.Element("Arrow", move->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {0.5f, 0.5f}, {90, 90}, {0, 60});
    ui.Picture(arrow, UiShape::Arrow, {1, 0.85f, 0.25f, 0.95f});
    arrow->transform()->SetLocalRotation(math::Euler(0, 0, 90));  // up: walk forward
    GameObject* moveCaption = ui.Element("Caption", move->transform(), {0.5f, 1}, {0.5f, 1},
                                         {0.5f, 0}, {700, 90}, {0, 130});
    ui.Localised(ui.Label(moveCaption, "", 56), "DRAG TO MOVE");

    GameObject* tap = ui.Element("tapHint", root->transform(), {0.5f, 0.62f}, {0.5f, 0.62f},
                                 {0.5f, 0.5f}, {200, 200}, {0, 0});
    ui.Picture(tap, UiShape::Ring, {1, 0.85f, 0.25f, 0.95f});
    GameObject* finger = ui.Element("Finger", tap->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                    {0.5f, 0.5f}, {70, 70}, {0, 0});
    ui.Picture(finger, UiShape::Circle, hint);
    GameObject* tapCaption = ui.Element("Caption", tap->transform(), {0.5f, 1}, {0.5f, 1},
                                        {0.5f, 0}, {700, 90}, {0, 30});
    ui.Localised(ui.Label(tapCaption, "", 56), "TAP TO THROW");

    hints->moveHint = move;
    hints->moveArrow = arrow;
    hints->tapHint = tap;
    move->SetActive(false);
    tap->SetActive(false);
}

void BuildCoins(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* coins =
        ui.Element("menuCoins", canvas, {1, 1}, {1, 1}, {1, 1}, {260, 80}, {-30, -200});
    menu->menuCoins = coins;
    GameObject* icon = ui.Element("CoinIcon", coins->transform(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                                  {70, 70}, {0, 0});
    ui.Picture(icon, UiShape::Coin, {1, 1, 1, 1});
    GameObject* text =
        ui.Element("textCoins", coins->transform(), {0, 0}, {1, 1}, {0, 0.5f}, {-80, 0}, {80, 0});
    menu->textCoins = ui.Label(text, "0", 54, true, HorizontalAlign::Left);
    coins->AddComponent<Animator>()->SetController(PulseController());
}

void BuildIntro(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* intro = ui.Panel("menuIntro", canvas, {0.03f, 0.06f, 0.16f, 0.45f});
    menu->menuIntro = intro;
    Transform* t = intro->transform();
    // Title, mission and ball above the middle; on the left in landscape.
    Transform* info = ui.Group("IntroInfo", t, {1000, 720}, {0, 240},
                               Place({0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 720}, {-470, 20}))
                          ->transform();
    GameObject* title = ui.Element("textIntroTitle", info, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {900, 170}, {0, 180});
    menu->textIntroTitle = ui.Label(title, "Level", 120);
    AddTitleArrival(title);
    GameObject* text = ui.Element("textIntroText", info, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {900, 200}, {0, 10});
    menu->textIntroText = ui.Label(text, "", 58, false);
    GameObject* icon = ui.Element("introBallIcon", info, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {200, 200}, {0, -250});
    menu->introBallIcon = ui.Picture(icon, UiShape::Circle, {0.9f, 0.15f, 0.15f, 1});

    // The buttons measured from the bottom edge in portrait, so taller
    // screens keep them low; the right column in landscape.
    Ref<RaraveduMenu> self = menu;
    GameObject* buttons =
        ui.Element("IntroButtons", t, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {640, 620}, {0, 80});
    auto* buttonsRect = buttons->GetComponent<RectTransform>();
    buttonsRect->landscape = Place({0.5f, 0.5f}, {0.5f, 0.5f}, {640, 620}, {480, -40});
    buttonsRect->shrinkToFit = true;
    Transform* b = buttons->transform();
    const Vec2 bottom{0.5f, 0};
    ui.ButtonWith("buttonStart", b, {0, 490}, {560, 180}, {0.2f, 0.75f, 0.35f, 1}, "START",
                  Call(self, &RaraveduMenu::ButtonStart), bottom);
    ui.ButtonWith("buttonUpdates", b, {-150, 250}, {280, 150}, {0.2f, 0.45f, 0.85f, 1}, "STORE",
                  Call(self, &RaraveduMenu::MenuUpdates), bottom);
    ui.ButtonWith("buttonMaps", b, {150, 250}, {280, 150}, {0.2f, 0.45f, 0.85f, 1}, "MAPS",
                  Call(self, &RaraveduMenu::MenuMaps), bottom);
    ui.ButtonWith("buttonSettings", b, {0, 80}, {560, 150}, {0.35f, 0.38f, 0.5f, 1}, "SETTINGS",
                  Call(self, &RaraveduMenu::OpenSettings), bottom);
    GameObject* version = ui.Element("textVersion", t, {0, 0}, {0, 0}, {0, 0}, {400, 60}, {30, 30});
    version->GetComponent<RectTransform>()->shrinkToFit = true;  // moved clear of a notch
    menu->textVersion = ui.Label(version, "", 38, false, HorizontalAlign::Left);
}

Text* Line(Ui& ui, const char* name, Transform* parent, float y, float size) {
    GameObject* o = ui.Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                               {900, size * 1.4f}, {0, y});
    return ui.Label(o, "", size);
}

void BuildEnd(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    Ref<RaraveduMenu> self = menu;
    GameObject* finished = ui.Panel("menuFinished", canvas, {0.03f, 0.12f, 0.08f, 0.72f});
    menu->menuFinished = finished;
    Transform* f = finished->transform();
    GameObject* card =
        ui.Element("Card", f, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {960, 1060}, {0, 40});
    ui.Picture(card, UiShape::RoundedRect, {0, 0, 0, 0.35f});
    card->GetComponent<RectTransform>()->landscape =
        Place({0.5f, 0.5f}, {0.5f, 0.5f}, {1840, 1000}, {0, 0});

    // The count: title and lines in the upper half; the left column in
    // landscape, above the lower left corner kept for the last-map banner.
    Transform* left = ui.Column("CountColumn", f, 0, 0.5f, 310, 20);
    Transform* count = ui.Group("Count", left, {900, 760}, {0, 365},
                                Place({0.5f, 0.5f}, {0.5f, 0.5f}, {900, 760}, {0, 0}))
                           ->transform();
    menu->textEndTitle = Line(ui, "textEndTitle", count, 235, 92);
    menu->textEndTitle->GetComponent<RectTransform>()->sizeDelta.y = 230;  // two lines
    AddTitleArrival(menu->textEndTitle->gameObject());
    menu->textEndShots = Line(ui, "textEndShots", count, 65, 58);
    menu->textEndKnocked = Line(ui, "textEndKnocked", count, -20, 58);
    menu->textEndBalls = Line(ui, "textEndBalls", count, -105, 58);
    menu->textEndTime = Line(ui, "textEndTime", count, -190, 58);
    menu->textEndScore = Line(ui, "textEndScore", count, -305, 80);
    menu->textEndScore->color = {1, 0.86f, 0.3f, 1};

    // The award: stars, coins (the bonus offer goes between them and the
    // button) and the way on; the right column in landscape, under the coins.
    Transform* right = ui.Column("AwardColumn", f, 0.5f, 1, 20, 290);
    Transform* award = ui.Group("Award", right, {760, 630}, {0, -335},
                                Place({0.5f, 0.5f}, {0.5f, 0.5f}, {760, 630}, {0, 0}))
                           ->transform();
    GameObject* starsBack = ui.Element("endStarsBack", award, {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {600, 200}, {0, 215});
    menu->endStarsBack = ui.Picture(starsBack, UiShape::Stars3, {0, 0, 0, 0.45f});
    GameObject* stars = ui.Element("endStars", award, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {600, 200}, {0, 215});
    menu->endStars = ui.Picture(stars, UiShape::Stars3, {1, 0.82f, 0.15f, 1});
    menu->endStars->type = ImageType::Filled;
    menu->endStars->fillMethod = FillMethod::Horizontal;
    menu->textEndCoins = Line(ui, "textEndCoins", award, 35, 70);
    menu->textEndCoins->GetComponent<RectTransform>()->sizeDelta.x = 740;
    menu->textEndCoins->color = {1, 0.86f, 0.3f, 1};
    menu->buttonNext =
        ui.ButtonWith("buttonNext", award, {0, -225}, {560, 180}, {0.2f, 0.6f, 0.95f, 1}, "NEXT",
                      Call(self, &RaraveduMenu::ButtonNextMap))
            ->gameObject();

    GameObject* lose = ui.Panel("menuLose", canvas, {0.25f, 0.03f, 0.05f, 0.62f});
    menu->menuLose = lose;
    Transform* l = lose->transform();
    // Two lines of title: room for both.
    menu->textLoseTitle = Line(ui, "textLoseTitle", l, 380, 96);
    auto* titleRect = menu->textLoseTitle->GetComponent<RectTransform>();
    titleRect->sizeDelta = {1020, 260};
    titleRect->landscape = Place({0.5f, 0.5f}, {0.5f, 0.5f}, {900, 300}, {-480, 0});
    titleRect->shrinkToFit = true;
    Transform* offers = ui.Group("Offers", l, {620, 610}, {0, -95},
                                 Place({0.5f, 0.5f}, {0.5f, 0.5f}, {620, 610}, {420, -90}))
                            ->transform();
    menu->buttonRevive =
        ui.ButtonWith("buttonRevive", offers, {0, 215}, {620, 180}, {0.2f, 0.75f, 0.35f, 1},
                      "REVIVE", Call(self, &RaraveduMenu::ButtonRevive))
            ->gameObject();
    menu->buttonSkipLevel =
        ui.ButtonWith("buttonSkipLevel", offers, {0, -5}, {620, 160}, {0.2f, 0.45f, 0.85f, 1},
                      "SKIP LEVEL", Call(self, &RaraveduMenu::ButtonSkipLevel))
            ->gameObject();
    menu->buttonRetry =
        ui.ButtonWith("buttonRetry", offers, {0, -225}, {560, 160}, {0.95f, 0.55f, 0.15f, 1},
                      "RETRY", Call(self, &RaraveduMenu::ButtonReload))
            ->gameObject();

    GameObject* pause = ui.Panel("menuPause", canvas, {0.02f, 0.04f, 0.12f, 0.7f});
    menu->menuPause = pause;
    // Lower in landscape, below the HUD's top bar, the last two buttons side by side.
    Transform* p = ui.Group("Pause", pause->transform(), {900, 1000}, {0, 40},
                            Place({0.5f, 0.5f}, {0.5f, 0.5f}, {1100, 800}, {0, -40}))
                       ->transform();
    Text* title = ui.Localised(Line(ui, "Title", p, 390, 120), "PAUSED");
    Landscape(title->gameObject(), {900, 168}, {0, 300});
    ui.ButtonWith("buttonContinue", p, {0, 130}, {560, 180}, {0.2f, 0.75f, 0.35f, 1}, "CONTINUE",
                  Call(self, &RaraveduMenu::ButtonContinue));
    Landscape(p->Find("buttonContinue")->gameObject(), {560, 180}, {0, 60});
    ui.ButtonWith("buttonReload", p, {0, -110}, {560, 160}, {0.95f, 0.55f, 0.15f, 1}, "RESTART",
                  Call(self, &RaraveduMenu::ButtonReload));
    Landscape(p->Find("buttonReload")->gameObject(), {480, 160}, {-270, -170});
    ui.ButtonWith("buttonSettings", p, {0, -330}, {560, 160}, {0.35f, 0.38f, 0.5f, 1}, "SETTINGS",
                  Call(self, &RaraveduMenu::OpenSettings));
    Landscape(p->Find("buttonSettings")->gameObject(), {480, 160}, {270, -170});

    // A banner along the bottom, over the finished panel, leaving its title,
    // the coin counter and the next button free; in landscape it takes the
    // lower left corner, under the count.
    GameObject* last =
        ui.Element("menuLastMap", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {-60, 250}, {0, 30});
    menu->menuLastMap = last;
    last->GetComponent<RectTransform>()->landscape = Place({0, 0}, {0, 0}, {920, 250}, {30, 30});
    ui.Picture(last, UiShape::RoundedRect, {0.55f, 0.2f, 0.75f, 0.92f});
    GameObject* lastText =
        ui.Element("Text", last->transform(), {0, 0}, {1, 1}, {0, 0.5f}, {-340, 0}, {20, 0});
    Text* banner = ui.Localised(ui.Label(lastText, "", 46), "ALL MAPS COMPLETED!");
    banner->wrap = false;  // two lines, smaller where the banner is narrower
    banner->bestFit = true;
    banner->minSize = 36;
    banner->maxSize = 46;
    ui.ButtonWith("buttonRate", last->transform(), {-160, 0}, {260, 150}, {0.95f, 0.75f, 0.15f, 1},
                  "RATE", Call(self, &RaraveduMenu::ButtonRateApp), {1, 0.5f});
}

// A store panel's frame: its title and a way back, around a "Content"
// group that the panel's own builder fills.
GameObject* SimplePanel(Ui& ui, Transform* canvas, RaraveduMenu* menu, const char* name,
                        const std::string& title, const std::string& back,
                        void (RaraveduMenu::*onBack)()) {
    GameObject* o = ui.Panel(name, canvas, {0.03f, 0.06f, 0.16f, 0.85f});
    // A column in portrait; in landscape wider and lower, the entries in
    // two columns between the title and the way back.
    Transform* content = ui.Group("Content", o->transform(), {1000, 1320}, {0, 0},
                                  Place({0.5f, 0.5f}, {0.5f, 0.5f}, {1240, 1000}, {0, 0}))
                             ->transform();
    Text* heading = ui.Localised(Line(ui, "Title", content, 560, 100), title);
    Landscape(heading->gameObject(), {900, 140}, {0, 400});
    Button* button = ui.ButtonWith("buttonBack", content, {0, -560}, {480, 160},
                                   {0.95f, 0.55f, 0.15f, 1}, back, Call(menu, onBack));
    Landscape(button->gameObject(), {480, 160}, {300, -380});  // clear of the last-map banner
    return o;
}

// Where a simple panel's own pieces go.
Transform* ContentOf(GameObject* panel) {
    return panel->transform()->Find("Content");
}

void BuildStorePanels(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    Ref<RaraveduMenu> self = menu;
    GameObject* hub =
        SimplePanel(ui, canvas, menu, "menuUpdates", "STORE", "BACK", &RaraveduMenu::ButtonReload);
    menu->menuUpdates = hub;
    const struct {
        const char* name;
        const char* caption;
        void (RaraveduMenu::*open)();
        Vec2 portrait, landscape;
    } entries[] = {{"buttonBalls", "BALLS", &RaraveduMenu::MenuBalls, {0, 300}, {-300, 190}},
                   {"buttonSkills", "UPGRADES", &RaraveduMenu::MenuSkills, {0, 100}, {300, 190}},
                   {"buttonSkins", "SKINS", &RaraveduMenu::MenuSkins, {0, -100}, {-300, -10}},
                   {"buttonMapList", "MAPS", &RaraveduMenu::MenuMaps, {0, -300}, {300, -10}}};
    for (const auto& e : entries) {
        Button* b = ui.ButtonWith(e.name, ContentOf(hub), e.portrait, {560, 150},
                                  {0.2f, 0.45f, 0.85f, 1}, e.caption, Call(self, e.open));
        Landscape(b->gameObject(), {560, 150}, e.landscape);
    }
    menu->menuBalls = BuildMenuBalls(ui.scene, canvas, menu);
    menu->menuSkills = BuildMenuSkills(ui.scene, canvas, menu);
    menu->menuSpeed = BuildSkillLadder(ui.scene, canvas, menu, true);
    menu->menuPower = BuildSkillLadder(ui.scene, canvas, menu, false);
    menu->menuMaps = BuildMenuMaps(ui.scene, canvas, menu);
}

// A button listener that calls a settings operation while the panel lives.
std::function<void()> Call(const Ref<MenuSettings>& panel, void (MenuSettings::*op)()) {
    return [panel, op] {
        if (panel) {
            (panel.Get()->*op)();
        }
    };
}

// One row of the settings panel: its name on the left, its controls on the
// right; `landscape` places it in one of two columns.
Transform* SettingsRow(Ui& ui, Transform* rows, const char* name, const std::string& caption,
                       float y, Vec2 landscape) {
    GameObject* row =
        ui.Element(name, rows, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 150}, {0, y});
    Landscape(row, {800, 150}, landscape);
    GameObject* label =
        ui.Element("Label", row->transform(), {0, 0}, {1, 1}, {0, 0.5f}, {-470, 0}, {0, 0});
    Text* text = ui.Localised(ui.Label(label, caption, 54, true, HorizontalAlign::Left), caption);
    text->bestFit = true;
    text->minSize = 36;
    text->maxSize = 54;
    return row->transform();
}

Text* RowValue(Ui& ui, Transform* row, float x, float width) {
    GameObject* o =
        ui.Element("Value", row, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {width, 120}, {x, 0});
    Text* text = ui.Label(o, "", 52);
    text->wrap = false;  // "100%" shrinks rather than breaks
    text->bestFit = true;
    text->minSize = 36;
    text->maxSize = 52;
    return text;
}

void BuildSettings(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* panel = SimplePanel(ui, canvas, menu, "menuSettings", "SETTINGS", "BACK",
                                    &RaraveduMenu::CloseSettings);
    menu->menuSettings = panel;
    auto* settings = panel->AddComponent<MenuSettings>();
    settings->menu = menu;
    Ref<MenuSettings> self = settings;
    Transform* content = ContentOf(panel);
    // Wider in landscape: two columns of rows.
    content->gameObject()->GetComponent<RectTransform>()->landscape =
        Place({0.5f, 0.5f}, {0.5f, 0.5f}, {1760, 1000}, {0, 0});
    // The rows and the way back go together while the reset question shows.
    GameObject* rows = ui.Element("Rows", content, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    settings->settingsRows = rows;
    content->Find("buttonBack")->SetParent(rows->transform(), false);
    const Color step{0.2f, 0.45f, 0.85f, 1};
    const Color choice{0.35f, 0.38f, 0.5f, 1};
    const Vec2 right{1, 0.5f};
    struct Volume {
        const char* name;
        const char* caption;
        float y;
        Vec2 landscape;
        void (MenuSettings::*down)();
        void (MenuSettings::*up)();
        Ref<Text> MenuSettings::*value;
    };
    const Volume volumes[] = {{"RowMusic",
                               "MUSIC",
                               360,
                               {-440, 190},
                               &MenuSettings::ButtonMusicDown,
                               &MenuSettings::ButtonMusicUp,
                               &MenuSettings::textMusic},
                              {"RowEffects",
                               "EFFECTS",
                               190,
                               {-440, 10},
                               &MenuSettings::ButtonEffectsDown,
                               &MenuSettings::ButtonEffectsUp,
                               &MenuSettings::textEffects}};
    for (const Volume& v : volumes) {
        Transform* row = SettingsRow(ui, rows->transform(), v.name, v.caption, v.y, v.landscape);
        ui.ButtonWith("buttonDown", row, {-390, 0}, {150, 150}, step, "-", Call(self, v.down),
                      right, false);
        settings->*v.value = RowValue(ui, row, -235, 150);
        ui.ButtonWith("buttonUp", row, {-80, 0}, {150, 150}, step, "+", Call(self, v.up), right,
                      false);
    }
    Transform* language =
        SettingsRow(ui, rows->transform(), "RowLanguage", "LANGUAGE", 20, {-440, -170});
    settings->textLanguage =
        ui.ButtonWith("buttonLanguage", language, {-230, 0}, {450, 150}, choice, "AUTO",
                      Call(self, &MenuSettings::ButtonLanguage), right, false)
            ->gameObject()
            ->GetComponentInChildren<Text>();
    Transform* marker =
        SettingsRow(ui, rows->transform(), "RowMarker", "ENEMY MARKER", -150, {440, 190});
    settings->textMarker =
        ui.ButtonWith("buttonMarker", marker, {-230, 0}, {450, 150}, choice, "ON",
                      Call(self, &MenuSettings::ButtonMarker), right, false)
            ->gameObject()
            ->GetComponentInChildren<Text>();
    Button* reset = ui.ButtonWith("buttonReset", rows->transform(), {0, -340}, {640, 150},
                                  {0.75f, 0.2f, 0.2f, 1}, "RESET PROGRESS",
                                  Call(self, &MenuSettings::ButtonReset));
    Landscape(reset->gameObject(), {640, 150}, {440, 10});
    Landscape(rows->transform()->Find("buttonBack")->gameObject(), {480, 160}, {440, -170});

    GameObject* confirm =
        ui.Element("ConfirmReset", content, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    settings->confirmReset = confirm;
    Text* question =
        ui.Localised(Line(ui, "Question", confirm->transform(), 200, 60), "RESET ALL PROGRESS?");
    question->gameObject()->GetComponent<RectTransform>()->sizeDelta = {900, 260};
    Landscape(question->gameObject(), {1100, 260}, {0, 150});
    Button* yes =
        ui.ButtonWith("buttonResetYes", confirm->transform(), {0, -80}, {480, 160},
                      {0.75f, 0.2f, 0.2f, 1}, "RESET", Call(self, &MenuSettings::ButtonResetYes));
    Landscape(yes->gameObject(), {480, 160}, {-280, -180});
    Button* no =
        ui.ButtonWith("buttonResetNo", confirm->transform(), {0, -300}, {480, 160},
                      {0.2f, 0.75f, 0.35f, 1}, "KEEP", Call(self, &MenuSettings::ButtonResetNo));
    Landscape(no->gameObject(), {480, 160}, {280, -180});
    confirm->SetActive(false);
    panel->SetActive(false);
}

void BuildSmallPanels(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    // The in-play ad countdown: the seconds left inside a ring that empties.
    // Hidden until the match controller's countdown shows it; in landscape
    // it hangs below the top bar, clear of the stick's part of the screen.
    GameObject* ads = ui.Element("menuAdsCount", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {220, 220}, {0, 250});
    ads->GetComponent<RectTransform>()->landscape =
        Place({0.5f, 1}, {0.5f, 1}, {220, 220}, {0, -200});
    menu->menuAdsCount = ads;
    GameObject* disc =
        ui.Element("Back", ads->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-16, -16}, {0, 0});
    ui.Picture(disc, UiShape::Circle, {0.04f, 0.07f, 0.16f, 0.62f});
    GameObject* fill =
        ui.Element("imageAdsCount", ads->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    Image* ring = ui.Picture(fill, UiShape::Ring, {1, 0.85f, 0.2f, 1});
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    menu->imageAdsCount = ring;
    GameObject* count =
        ui.Element("textAdsCount", fill->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    menu->textAdsCount = ui.Label(count, "3", 110);
    ads->SetActive(false);

    GameObject* tutorial =
        ui.Element("menuTutorial", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {-60, 400}, {0, -260});
    menu->menuTutorial = tutorial;
    GameObject* text = ui.Element("textTutorial", tutorial->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                                  {0, 200}, {0, 0});
    menu->textTutorial = ui.Label(text, "", 62);
    // Each new instruction starts at zero scale and grows back from here.
    auto* grow = text->AddComponent<ScaleAnim>();
    grow->scaleTarget = 1.08f;
    grow->scaleTime = 1.2f;
    GameObject* dummies = ui.Element("textTutorialDummies", tutorial->transform(), {0, 1}, {1, 1},
                                     {0.5f, 1}, {0, 100}, {0, -210});
    menu->textTutorialDummies = ui.Label(dummies, "", 50);
}

}  // namespace

namespace panel {

GameObject* StorePanel(Scene& scene, Transform* canvas, RaraveduMenu* menu, const char* name,
                       const std::string& title, std::function<void()> onBack) {
    Ui ui{scene};
    GameObject* o = SimplePanel(ui, canvas, menu, name, title, "BACK", &RaraveduMenu::ButtonReload);
    auto* back = ContentOf(o)->Find("buttonBack")->gameObject()->GetComponent<Button>();
    back->RemoveAllListeners();
    back->AddListener(std::move(onBack));
    return o;
}

Transform* ContentOf(GameObject* panel) {
    return rv::ContentOf(panel);
}

GameObject* Element(Scene& scene, const char* name, Transform* parent, Vec2 size, Vec2 at) {
    return Ui{scene}.Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
}

void Landscape(GameObject* o, Vec2 size, Vec2 at) {
    rv::Landscape(o, size, at);
}

Image* Picture(GameObject* o, UiShape shape, Color color, bool touches) {
    return Ui{*o->scene()}.Picture(o, shape, color, touches);
}

Text* Label(GameObject* o, const std::string& text, float size, bool bold) {
    return Ui{*o->scene()}.Label(o, text, size, bold);
}

Text* Localised(Text* text, const std::string& key) {
    return Ui{*text->gameObject()->scene()}.Localised(text, key);
}

Button* ButtonWith(Scene& scene, const char* name, Transform* parent, Vec2 at, Vec2 size,
                   Color color, const std::string& caption, std::function<void()> click,
                   bool localise) {
    return Ui{scene}.ButtonWith(name, parent, at, size, color, caption, std::move(click),
                                {0.5f, 0.5f}, localise);
}

}  // namespace panel

void GiveRim(Text& text) {
    text.outlineColor = kTextRim;
    text.outlineWidth = kTextRimWidth;
}

RaraveduMenu* BuildHud(Scene& scene) {
    Ui ui{scene};
    GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    Transform* canvas = canvasObject->transform();

    GameObject* menuObject = scene.CreateObject("Menu");
    menuObject->AddComponent<AudioSource>();
    auto* menu = menuObject->AddComponent<RaraveduMenu>();
    menu->soundEndScore = SoundClip("score_tick");
    menu->soundEndFinished = SoundClip("jingle_win");
    menu->soundClick = SoundClip("ui_click");
    menu->soundBack = SoundClip("ui_back");
    menu->soundBuy = SoundClip("ui_buy");
    menu->soundSelect = SoundClip("ui_select");

    BuildGame(ui, canvas, menu);
    BuildHints(ui, canvas);
    BuildSmallPanels(ui, canvas, menu);
    BuildIntro(ui, canvas, menu);
    BuildEnd(ui, canvas, menu);
    BuildStorePanels(ui, canvas, menu);
    BuildSettings(ui, canvas, menu);
    BuildRewardPanels(scene, canvas, menu);
    BuildCoins(ui, canvas, menu);  // over every panel that shows it
    BuildCoinLayer(scene, canvas, menu);
    menu->playerHitFade = ui.Flash("playerHitFade", canvas, {0.9f, 0.05f, 0.05f, 0.45f}, 0.35f);
    menu->playerEnergyFade =
        ui.Flash("playerEnergyFade", canvas, {0.2f, 0.95f, 0.35f, 0.35f}, 0.45f);
    menu->rewardEffect = ui.Flash("rewardEffect", canvas, {1, 0.9f, 0.4f, 0.4f}, 0.5f);
    menu->fadeOut = ui.Flash("fadeOut", canvas, {0, 0, 0, 1}, 0.6f);
    return menu;
}

}  // namespace rv
