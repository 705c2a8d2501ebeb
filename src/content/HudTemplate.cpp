// The interface of a map scene: one canvas (reference 1080x1920) with the
// heads-up display (knock-out counter, clock and its bar, balls left, energy
// bar, the floating stick in the lower part of the screen, the tap marker),
// the intro, finished and lose panels, the ad countdown, the tutorial texts
// and the flashes, wired into the screen controller.
#include "content/SceneMotion.h"
#include "content/Templates.h"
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
    GameObject* Panel(const char* name, Transform* parent, Color background) {
        GameObject* o = scene.CreateObject(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        r->Stretch();
        r->ignoreSafeArea = true;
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
    Text* Label(GameObject* o, const std::string& text, float size, bool bold = true,
                HorizontalAlign align = HorizontalAlign::Center) {
        auto* t = o->AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->bold = bold;
        t->horizontalAlign = align;
        t->color = {1, 1, 1, 1};
        return t;
    }
    Button* ButtonWith(const char* name, Transform* parent, Vec2 at, Vec2 size, Color color,
                       const std::string& caption, std::function<void()> click) {
        GameObject* o = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
        Picture(o, UiShape::RoundedRect, color, true);
        auto* b = o->AddComponent<Button>();
        b->AddListener(std::move(click));
        GameObject* label =
            Element("Label", o->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        Label(label, caption, size.y * 0.42f);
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

    // The stick takes the lower part of the screen; taps above it throw.
    GameObject* zone =
        ui.Element("JoystickZone", g, {0, 0}, {1, 0.4f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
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
        ui.Element("TimeBack", g, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {300, 26}, {0, -130});
    ui.Picture(timeBack, UiShape::RoundedRect, {1, 1, 1, 0.25f});
    GameObject* timeFill =
        ui.Element("imageTime", g, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {300, 26}, {0, -130});
    Image* timeImage = ui.Picture(timeFill, UiShape::White, {1, 0.82f, 0.2f, 1});
    timeImage->type = ImageType::Filled;
    timeImage->fillMethod = FillMethod::Horizontal;
    menu->imageTime = timeImage;

    GameObject* ballIcon =
        ui.Element("ballIconUI", g, {1, 1}, {1, 1}, {0.5f, 0.5f}, {78, 78}, {-230, -88});
    ui.Picture(ballIcon, UiShape::Circle, {0.9f, 0.15f, 0.15f, 1});
    GameObject* balls =
        ui.Element("textBalls", g, {1, 1}, {1, 1}, {1, 0.5f}, {170, 90}, {-36, -88});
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

    GameObject* marker =
        ui.Element("shootPointUI", g, {0, 0}, {0, 0}, {0.5f, 0.5f}, {120, 120}, {0, 0});
    ui.Picture(marker, UiShape::Ring, {1, 0.9f, 0.3f, 0.9f});
    marker->SetActive(false);
    menu->shootPointUI = marker;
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
}

void BuildIntro(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* intro = ui.Panel("menuIntro", canvas, {0.03f, 0.06f, 0.16f, 0.45f});
    menu->menuIntro = intro;
    Transform* t = intro->transform();
    GameObject* title = ui.Element("textIntroTitle", t, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {900, 170}, {0, 420});
    menu->textIntroTitle = ui.Label(title, "Level", 120);
    GameObject* text = ui.Element("textIntroText", t, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                  {900, 200}, {0, 250});
    menu->textIntroText = ui.Label(text, "", 58, false);
    Ref<RaraveduMenu> self = menu;
    ui.ButtonWith("buttonStart", t, {0, -330}, {560, 180}, {0.2f, 0.75f, 0.35f, 1}, "START",
                  [self] {
                      if (self) {
                          self->ButtonStart();
                      }
                  });
    GameObject* version = ui.Element("textVersion", t, {0, 0}, {0, 0}, {0, 0}, {400, 60}, {30, 30});
    menu->textVersion = ui.Label(version, "", 32, false, HorizontalAlign::Left);
}

void BuildEnd(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    Ref<RaraveduMenu> self = menu;
    GameObject* finished = ui.Panel("menuFinished", canvas, {0.05f, 0.2f, 0.1f, 0.55f});
    menu->menuFinished = finished;
    GameObject* endTitle = ui.Element("textEndTitle", finished->transform(), {0.5f, 0.5f},
                                      {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 300}, {0, 300});
    menu->textEndTitle = ui.Label(endTitle, "", 110);
    ui.ButtonWith("buttonNext", finished->transform(), {0, -300}, {560, 180},
                  {0.2f, 0.6f, 0.95f, 1}, "NEXT", [self] {
                      if (self) {
                          self->ButtonNextMap();
                      }
                  });

    GameObject* lose = ui.Panel("menuLose", canvas, {0.25f, 0.03f, 0.05f, 0.55f});
    menu->menuLose = lose;
    GameObject* loseTitle = ui.Element("textLoseTitle", lose->transform(), {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {0.5f, 0.5f}, {900, 300}, {0, 300});
    menu->textLoseTitle = ui.Label(loseTitle, "", 110);
    ui.ButtonWith("buttonRetry", lose->transform(), {0, -300}, {560, 180}, {0.95f, 0.55f, 0.15f, 1},
                  "RETRY", [self] {
                      if (self) {
                          self->ButtonReload();
                      }
                  });
}

void BuildSmallPanels(Ui& ui, Transform* canvas, RaraveduMenu* menu) {
    GameObject* ads = ui.Element("menuAdsCount", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {220, 220}, {0, 250});
    menu->menuAdsCount = ads;
    Image* ring = ui.Picture(ads, UiShape::Ring, {1, 0.85f, 0.2f, 1});
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    menu->imageAdsCount = ring;
    GameObject* count =
        ui.Element("textAdsCount", ads->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    menu->textAdsCount = ui.Label(count, "3", 110);

    GameObject* tutorial =
        ui.Element("menuTutorial", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {-60, 400}, {0, -260});
    menu->menuTutorial = tutorial;
    GameObject* text = ui.Element("textTutorial", tutorial->transform(), {0, 1}, {1, 1}, {0.5f, 1},
                                  {0, 200}, {0, 0});
    menu->textTutorial = ui.Label(text, "", 58);
    GameObject* dummies = ui.Element("textTutorialDummies", tutorial->transform(), {0, 1}, {1, 1},
                                     {0.5f, 1}, {0, 100}, {0, -210});
    menu->textTutorialDummies = ui.Label(dummies, "", 50);
}

}  // namespace

RaraveduMenu* BuildHud(Scene& scene) {
    Ui ui{scene};
    GameObject* canvasObject = scene.CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    Transform* canvas = canvasObject->transform();

    GameObject* menuObject = scene.CreateObject("Menu");
    menuObject->AddComponent<AudioSource>();
    auto* menu = menuObject->AddComponent<RaraveduMenu>();

    BuildGame(ui, canvas, menu);
    BuildCoins(ui, canvas, menu);
    BuildSmallPanels(ui, canvas, menu);
    BuildIntro(ui, canvas, menu);
    BuildEnd(ui, canvas, menu);
    menu->playerHitFade = ui.Flash("playerHitFade", canvas, {0.9f, 0.05f, 0.05f, 0.45f}, 0.35f);
    menu->playerEnergyFade =
        ui.Flash("playerEnergyFade", canvas, {0.2f, 0.95f, 0.35f, 0.35f}, 0.45f);
    menu->fadeOut = ui.Flash("fadeOut", canvas, {0, 0, 0, 1}, 0.6f);
    return menu;
}

}  // namespace rv
