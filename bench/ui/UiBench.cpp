// Layout and draw-list build of a HUD-sized canvas (40 elements, 10 texts)
// per frame, as the interface does every frame before the renderer draws.
#include "platform/input/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSprites.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace rv {
namespace {

// Builds a fixed HUD under one canvas and times laying it out and building its draw list, once
// with nothing changing and once with three texts rewritten per frame. The constructor creates the
// whole tree through Add, AddImage and AddText, which count the elements and collect the texts,
// then runs one untimed frame. Both benchmarks then repeat Layout followed by BuildDrawList on
// that same tree. The changing-text benchmark finds its texts by their position in the list, so
// the order of creation matters.
struct Hud {
    Scene scene;
    UiSystem ui;
    // Parent for elements added with a null parent, so it has to be created before the first Add.
    GameObject* canvas = nullptr;
    // In order of creation: 0 is the clock, 1 the knocked-out counter, 2 the balls, 3 the coins.
    // BM_HudWithChangingTexts relies on these indices, so a new text added before the coins would
    // shift them.
    std::vector<Text*> texts;
    // Counts what Add creates, with or without an image or text; the canvas itself is not
    // included.
    int elements = 0;

    GameObject* Add(const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos) {
        GameObject* o = scene.CreateObject(name, (parent ? parent : canvas)->transform());
        auto* rt = o->AddComponent<RectTransform>();
        // Both anchors take the same point, so an element is pinned rather than stretched. Only
        // the joystick zone gets two different anchors later.
        rt->anchorMin = rt->anchorMax = anchor;
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        ++elements;
        return o;
    }
    Image* AddImage(const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos,
                    UiShape shape) {
        auto* img = Add(name, parent, anchor, size, pos)->AddComponent<Image>();
        img->sprite = UiSprites::Get(shape);
        return img;
    }
    Text* AddText(const char* name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos,
                  const char* s, float fontSize) {
        auto* t = Add(name, parent, anchor, size, pos)->AddComponent<Text>(s);
        t->fontSize = fontSize;
        texts.push_back(t);
        return t;
    }

    Hud() {
        // Set before anything is laid out; the top bar's width of 1080 matches this screen width.
        Screen::Set(1080, 1920);
        canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        // Top bar: clock, knocked-out counter, balls, coins, pause.
        Image* bar =
            AddImage("bar", nullptr, {0.5f, 1}, {1080, 200}, {0, -100}, UiShape::RoundedRect);
        bar->type = ImageType::Sliced;
        // The clock, counters and pause button hang under the bar, so their anchors are fractions
        // of the bar and not of the canvas.
        GameObject* top = bar->gameObject();
        AddImage("clockBack", top, {0.1f, 0.5f}, {120, 120}, {0, 0}, UiShape::Ring);
        Image* clock =
            AddImage("clockFill", top, {0.1f, 0.5f}, {120, 120}, {0, 0}, UiShape::Circle);
        // The filled circle has the same anchor and size as the ring created just before it, so
        // the two overlap.
        clock->type = ImageType::Filled;
        clock->fillMethod = FillMethod::Radial360;
        clock->fillAmount = 0.62f;
        AddText("textTime", top, {0.22f, 0.5f}, {160, 80}, {0, 0}, "2:14", 56);
        AddImage("enemyIcon", top, {0.38f, 0.5f}, {90, 90}, {0, 0}, UiShape::Star);
        // The bold tags make this a rich text; the changing-text benchmark keeps them in its
        // replacement string.
        AddText("textEnemies", top, {0.5f, 0.5f}, {180, 80}, {0, 0}, "<b>3</b>/8", 56);
        AddImage("ballIcon", top, {0.62f, 0.5f}, {90, 90}, {0, 0}, UiShape::Circle);
        AddText("textBalls", top, {0.72f, 0.5f}, {120, 80}, {0, 0}, "x 4", 56);
        // The button component sits on the same object as its circle image, and the icon below
        // becomes a child of that object.
        Button* pause = AddImage("pause", top, {0.92f, 0.5f}, {120, 120}, {0, 0}, UiShape::Circle)
                            ->gameObject()
                            ->AddComponent<Button>();
        AddImage("pauseIcon", pause->gameObject(), {0.5f, 0.5f}, {60, 60}, {0, 0}, UiShape::Pause);
        // Coins under the bar.
        GameObject* coins =
            AddImage("coins", nullptr, {1, 1}, {300, 90}, {-170, -260}, UiShape::RoundedRect)
                ->gameObject();
        AddImage("coinIcon", coins, {0, 0.5f}, {70, 70}, {50, 0}, UiShape::Coin);
        AddText("textCoins", coins, {0.6f, 0.5f}, {200, 70}, {0, 0}, "12345", 48);
        // Energy bar.
        GameObject* energy =
            AddImage("energyBack", nullptr, {0.5f, 1}, {600, 50}, {0, -330}, UiShape::RoundedRect)
                ->gameObject();
        Image* fill =
            AddImage("energyBar", energy, {0.5f, 0.5f}, {590, 40}, {0, 0}, UiShape::White);
        // fillMethod keeps the Image default here, unlike the clock and the ad countdown, which
        // choose Radial360.
        fill->type = ImageType::Filled;
        fill->fillAmount = 0.7f;
        AddImage("heart", energy, {0, 0.5f}, {80, 80}, {-40, 0}, UiShape::Heart);
        // Signs, tutorial line, in-play ad countdown.
        AddImage("aimUI", nullptr, {0.5f, 0.5f}, {160, 160}, {0, 0}, UiShape::Ring);
        AddImage("shootUI", nullptr, {0.5f, 0.5f}, {80, 80}, {0, 0}, UiShape::Cross);
        AddImage("shootPointUI", nullptr, {0.3f, 0.6f}, {60, 60}, {0, 0}, UiShape::SoftCircle);
        // The longest text of the HUD, with both a line break and a colour tag to lay out.
        AddText("textTutorial", nullptr, {0.5f, 0.7f}, {900, 200}, {0, 0},
                "Walk onto a ball to pick it up,\nthen <color=yellow>tap</color> to throw!", 52);
        AddText("textTutorialDummies", nullptr, {0.5f, 0.64f}, {500, 80}, {0, 0}, "Dummies 0/3",
                44);
        GameObject* ads = AddImage("menuAdsCount", nullptr, {0.5f, 0.8f}, {500, 140}, {0, 0},
                                   UiShape::RoundedRect)
                              ->gameObject();
        Image* adsFill =
            AddImage("imageAdsCount", ads, {0.15f, 0.5f}, {100, 100}, {0, 0}, UiShape::Circle);
        adsFill->type = ImageType::Filled;
        adsFill->fillMethod = FillMethod::Radial360;
        adsFill->fillAmount = 0.4f;
        AddText("textAdsCount", ads, {0.6f, 0.5f}, {300, 100}, {0, 0}, "Ad in 3", 48);
        // Joystick and throw button.
        GameObject* zone = Add("zone", nullptr, {0, 0}, {0, 0}, {0, 0});
        // Add gave the zone a single anchor point and no size; these anchors spread it over the
        // full width and the lowest 45% of the height instead. It has no image of its own but
        // still counts as an element.
        zone->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0.45f});
        auto* stick = zone->AddComponent<Joystick>();
        stick->background =
            AddImage("joystickBack", zone, {0.5f, 0.5f}, {300, 300}, {0, 0}, UiShape::Ring);
        // The knob is a child of the background, so its position is relative to the ring.
        stick->knob = AddImage("joystick", stick->background->gameObject(), {0.5f, 0.5f},
                               {130, 130}, {0, 0}, UiShape::Circle);
        Button* shoot =
            AddImage("buttonShoot", nullptr, {0.85f, 0.12f}, {220, 220}, {0, 0}, UiShape::Circle)
                ->gameObject()
                ->AddComponent<Button>();
        AddImage("shootIcon", shoot->gameObject(), {0.5f, 0.5f}, {110, 110}, {0, 0},
                 UiShape::Arrow);
        // Version label and decorations to round the count to 40.
        AddText("textLevel", top, {0.5f, 0.1f}, {300, 50}, {0, 0}, "Level 3", 36);
        AddText("textHint", nullptr, {0.5f, 0.5f}, {400, 60}, {0, -120}, "Tap to throw", 40);
        AddText("textVersion", nullptr, {0.1f, 0.02f}, {200, 40}, {0, 0}, "v 1.2.20", 28);
        // The code above adds 32 elements, so this loop adds 8. The count is read before Add
        // raises it, which puts the first star at x = 0.05 + 0.02 * 32 = 0.69 and the last at
        // 0.83. Adding a named element above means one star fewer, until at 40 none are left.
        while (elements < 40) {
            AddImage("deco", nullptr, {0.05f + 0.02f * static_cast<float>(elements % 40), 0.9f},
                     {30, 30}, {0, 0}, UiShape::Star);
        }
        // One frame is run here, so first-time work falls outside the timed loops.
        ui.Layout();
        ui.BuildDrawList();
    }
};

void BM_HudLayoutAndDrawList(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) {
        hud.ui.Layout();
        hud.ui.BuildDrawList();
        // Using the vertex pointer keeps the compiler from treating the built list as unused.
        benchmark::DoNotOptimize(hud.ui.DrawList().vertices.data());
    }
    // Read after the loop, so the counters describe the last frame built.
    state.counters["elements"] = static_cast<double>(hud.ui.elementCount());
    state.counters["texts"] = static_cast<double>(hud.texts.size());
    state.counters["vertices"] = static_cast<double>(hud.ui.DrawList().vertices.size());
    state.counters["commands"] = static_cast<double>(hud.ui.DrawList().commands.size());
}
BENCHMARK(BM_HudLayoutAndDrawList)->Repetitions(9)->ReportAggregatesOnly(true);

// The clock, the counter and the coins change every frame: three texts laid out again.
void BM_HudWithChangingTexts(benchmark::State& state) {
    Hud hud;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The seconds are not padded: frame 75 gives "1:15" but frame 61 gives "1:1", so the
        // text's length varies. Building the strings is timed too, so the gap to
        // BM_HudLayoutAndDrawList is not text layout alone.
        hud.texts[0]->text = std::to_string(frame / 60) + ":" + std::to_string(frame % 60);
        // Runs through 0 to 8, always one digit between the tags.
        hud.texts[1]->text = "<b>" + std::to_string(frame % 9) + "</b>/8";
        // Starts at 10001 and stays at five digits up to frame 89999.
        hud.texts[3]->text = std::to_string(10000 + frame);
        // The texts are replaced before Layout, so this frame's layout works on the new strings.
        hud.ui.Layout();
        hud.ui.BuildDrawList();
        benchmark::DoNotOptimize(hud.ui.DrawList().vertices.data());
    }
}
BENCHMARK(BM_HudWithChangingTexts)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace rv
