/*
 * Checks where canvas elements end up on the screen, and what then reaches the draw list and the
 * touch handling. Most tests build a small element tree on the UiTest fixture, change a screen,
 * safe area or transform, run a layout or a whole frame, and compare the result in pixels measured
 * from the bottom left. Rects are read only after a new layout has taken in the changes. Where a
 * test sets no screen size, its numbers are for 1080x1920 at scale 1.
 */
#include "UiTestWorld.h"

#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectMask.h"

#include <cmath>

namespace rv::testing {
namespace {

// `scale` is the expected answer, in pixels per canvas unit; the other fields are the input.
struct ScreenCase {
    int width, height;
    float match;
    float scale;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as ScreenCase.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " match " << c.match;
}

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

// One corner-anchored, one centred and one stretched element on each screen.
TEST_P(CanvasScaling, ScalesUnitsAndKeepsAnchorsOnTheirEdges) {
    const ScreenCase c = GetParam();
    Screen::Set(c.width, c.height);
    canvas->matchWidthOrHeight = c.match;
    GameObject* corner = Element("corner", {1, 1}, {200, 100}, {-20, -30});
    // With anchor and pivot both at the top right, the offset is the gap between the two corners:
    // 20 units in and 30 down.
    corner->GetComponent<RectTransform>()->pivot = {1, 1};
    GameObject* centre = Element("centre", {0.5f, 0.5f}, {300, 300});
    GameObject* band = Element("band", {0, 0}, {0, 0});
    // The size stays zero, so the anchors alone set the rect: the full width and the lowest 45 %
    // of the height.
    band->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0.45f});
    ui.Layout();

    const float s = c.scale;
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    EXPECT_NEAR(canvas->ScaleFactor(), s, 1e-4f);
    // Offsets and sizes both grow with the scale, while the edge they hang from does not. At
    // 540x960 and scale 0.5 the left edge is 540 - 220 * 0.5 = 430 and the bottom is 960 - 130 *
    // 0.5 = 895.
    ExpectRect(corner->GetComponent<RectTransform>()->rect(), w - (20 + 200) * s,
               h - (30 + 100) * s, 200 * s, 100 * s);
    ExpectRect(centre->GetComponent<RectTransform>()->rect(), w / 2 - 150 * s, h / 2 - 150 * s,
               300 * s, 300 * s);
    // No scale here: a stretched element without a size of its own follows the screen in pixels.
    ExpectRect(band->GetComponent<RectTransform>()->rect(), 0, 0, w, 0.45f * h);
}

// The landscape cases tell the blends apart. The width ratio is 1.778 and the height ratio 0.5625;
// their geometric mean is exactly 1, where an arithmetic mean would give about 1.17.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScaling,
    ::testing::Values(ScreenCase{1080, 1920, 0.5f, 1.0f}, ScreenCase{540, 960, 0.0f, 0.5f},
                      ScreenCase{540, 960, 1.0f, 0.5f},
                      // Landscape: width fit, height fit, and the geometric blend.
                      ScreenCase{1920, 1080, 0.0f, 1920.0f / 1080.0f},
                      ScreenCase{1920, 1080, 1.0f, 1080.0f / 1920.0f},
                      ScreenCase{1920, 1080, 0.5f, 1.0f}));

TEST(CanvasScale, BadReferenceOrMatchFallsBackSafely) {
    // A zero reference width would mean dividing by zero, so the result is a plain 1.
    EXPECT_EQ(Canvas::ScaleFor({1080, 1920}, {0, 1920}, 0.5f), 1.0f);
    // Both ratios are 0.5 here, so the expected scale is 0.5 wherever the match value ends up
    // within its range.
    EXPECT_NEAR(Canvas::ScaleFor({540, 960}, {1080, 1920}, NAN), 0.5f, 1e-5f);
    EXPECT_NEAR(Canvas::ScaleFor({540, 960}, {1080, 1920}, 7.0f), 0.5f, 1e-5f);
}

TEST_F(UiTest, ChildrenOfTheCanvasStayInsideTheSafeArea) {
    Screen::SetSafeArea({10, 20, 100, 50});  // left, right, top, bottom
    GameObject* panel = Element("panel", {0, 0}, {0, 0});
    panel->GetComponent<RectTransform>()->Stretch();
    GameObject* topBar = Element("top", {0.5f, 1}, {400, 80}, {0, 0}, panel);
    // The pivot on the top edge makes the bar hang from the top of its panel.
    topBar->GetComponent<RectTransform>()->pivot = {0.5f, 1};
    GameObject* backdrop = Element("backdrop", {0, 0}, {0, 0});
    backdrop->GetComponent<RectTransform>()->Stretch();
    backdrop->GetComponent<RectTransform>()->ignoreSafeArea = true;
    ui.Layout();

    // Width 1080 - 10 - 20 = 1050 and height 1920 - 100 - 50 = 1770, starting at the left and
    // bottom insets.
    ExpectRect(panel->GetComponent<RectTransform>()->rect(), 10, 50, 1050, 1770);
    // The bar is 80 high, so y + 80 is its top edge: 1920 - 100 = 1820. It gets the inset through
    // its parent and must not apply it a second time.
    EXPECT_NEAR(topBar->GetComponent<RectTransform>()->rect().y + 80, 1820, 0.01f);
    ExpectRect(backdrop->GetComponent<RectTransform>()->rect(), 0, 0, 1080, 1920);

    canvas->applySafeArea = false;
    ui.Layout();
    ExpectRect(panel->GetComponent<RectTransform>()->rect(), 0, 0, 1080, 1920);
}

TEST_F(UiTest, ImpossibleSafeAreaIsClampedToTheScreen) {
    // The left and bottom insets are each larger than the screen and the top one is negative. The
    // test fixes no exact rect, only that the size is not negative and the far edges stay on the
    // screen.
    Screen::SetSafeArea({2000, 500, -40, 3000});
    GameObject* panel = Element("panel", {0, 0}, {0, 0});
    panel->GetComponent<RectTransform>()->Stretch();
    ui.Layout();
    const UiRect r = panel->GetComponent<RectTransform>()->rect();
    EXPECT_GE(r.width, 0);
    EXPECT_GE(r.height, 0);
    EXPECT_LE(r.x + r.width, 1080);
    EXPECT_LE(r.y + r.height, 1920);
}

TEST_F(UiTest, TransformScaleAndRotationActAboutThePivotOnChildrenToo) {
    GameObject* parent = Element("parent", {0.5f, 0.5f}, {200, 100});
    GameObject* child = Element("child", {1, 1}, {20, 20}, {0, 0}, parent);
    parent->transform()->SetLocalScale({2, 2, 1});
    ui.Layout();
    // Doubling 200x100 about the centre (540, 960) gives 540 - 200 = 340 and 960 - 100 = 860.
    ExpectRect(parent->GetComponent<RectTransform>()->ScreenRect(), 340, 860, 400, 200);
    // The child sits on the parent's top-right corner, which moved outwards.
    ExpectRect(child->GetComponent<RectTransform>()->ScreenRect(), 720, 1040, 40, 40);
    // Layout rects ignore the scale, so animations do not disturb the layout.
    ExpectRect(parent->GetComponent<RectTransform>()->rect(), 440, 910, 200, 100);

    parent->transform()->SetLocalScale({1, 1, 1});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    ui.Layout();
    // A quarter turn swaps width and height about the same centre. The wider tolerance leaves room
    // for rounding in the rotation.
    ExpectRect(parent->GetComponent<RectTransform>()->ScreenRect(), 490, 860, 100, 200, 0.05f);
}

TEST_F(UiTest, SetScreenPositionPlacesThePivotOnThatPixel) {
    Screen::Set(540, 960);
    GameObject* holder = Element("holder", {0, 0}, {400, 400}, {300, 300});
    GameObject* marker = Element("marker", {0.2f, 0.7f}, {50, 50}, {0, 0}, holder);
    ui.Layout();
    // The conversion has to undo the 0.5 scale, the holder's offset and the marker's uneven
    // anchor. The layout that follows shows that the position survives a fresh calculation.
    marker->GetComponent<RectTransform>()->SetScreenPosition({100, 200});
    ui.Layout();
    const Vec2 p = marker->GetComponent<RectTransform>()->ScreenPosition();
    EXPECT_NEAR(p.x, 100, 0.01f);
    EXPECT_NEAR(p.y, 200, 0.01f);
}

TEST_F(UiTest, BrokenNumbersFillTheParentWithOneWarning) {
    int warnings = 0;
    // The listener holds a reference to the local counter, so it must be removed before the test
    // returns. The checks in between are EXPECTs, which carry on after a failure and so still
    // reach the removal.
    const int listener = log::AddListener(
        [&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warn; });
    GameObject* e = Element("broken", {0.5f, 0.5f}, {100, 100}, {NAN, 0});
    e->AddComponent<Image>();
    e->transform()->SetLocalScale({INFINITY, 1, 1});
    ui.Layout();
    // The second pass would warn again if the fault were reported on each layout.
    ui.Layout();
    ExpectRect(e->GetComponent<RectTransform>()->rect(), 0, 0, 1080, 1920);
    ui.BuildDrawList();
    for (const UiVertex& v : ui.DrawList().vertices) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    }
    EXPECT_EQ(warnings, 1);
    log::RemoveListener(listener);
}

// Draws what Update changed even when the renderer runs before the interface.
TEST_F(UiTest, RendererAskingFirstGetsThisFramesList) {
    struct Renderer : EngineService {
        UiSystem* ui = nullptr;
        size_t vertices = 0;
        void Render(float) override { vertices = ui->DrawList().vertices.size(); }
    } renderer;
    renderer.ui = &ui;
    struct ShowLater : Component {
        Image* image = nullptr;
        void Update() override { image->SetEnabled(true); }
    };
    GameObject* e = Element("late", {0.5f, 0.5f}, {100, 100});
    auto* img = e->AddComponent<Image>();
    // The image starts disabled and is switched on in Update, so a list built before Update would
    // hold no vertices instead of the four of one quad.
    img->SetEnabled(false);
    e->AddComponent<ShowLater>()->image = img;
    // Taking the interface out and adding it again puts it behind the renderer.
    loop.RemoveService(&ui);
    loop.AddService(&renderer);
    loop.AddService(&ui);
    Frame();
    EXPECT_EQ(renderer.vertices, 4u);
}

TEST_F(UiTest, HiddenElementsAreNotLaidOutDrawnOrHit) {
    int clicks = 0;
    Button* b = MakeButton("b", {0.5f, 0.5f}, {200, 200}, &clicks);
    b->gameObject()->SetActive(false);
    Frame();
    EXPECT_TRUE(ui.DrawList().indices.empty());
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(UiSystem::TouchOnUi(0));
}

TEST_F(UiTest, MasksClipTheirChildrenForDrawingAndTouches) {
    GameObject* viewport = Element("viewport", {0.5f, 0.5f}, {400, 400});  // 340..740, 760..1160
    viewport->AddComponent<RectMask>();
    int clicks = 0;
    Button* inside = MakeButton("row", {0.5f, 1}, {300, 200}, &clicks, viewport);
    // y 1110..1310: only its lowest 50 pixels are inside the mask.
    inside->gameObject()->GetComponent<RectTransform>()->anchoredPosition = {0, 50};
    // Centred at y 960 + 900 = 1860, far above the mask's top edge at 1160.
    GameObject* gone = Element("gone", {0.5f, 0.5f}, {50, 50}, {0, 900}, viewport);
    gone->AddComponent<Image>();
    Frame();
    const UiDrawList& list = ui.DrawList();
    ASSERT_EQ(list.commands.size(), 1u);  // the button; the far one is clipped away
    testing::ExpectRect(list.commands[0].clip, 340, 760, 400, 400);
    EXPECT_EQ(list.indices.size(), 6u);

    Tap({540, 1200});  // on the button, but outside the mask
    EXPECT_EQ(clicks, 0);
    Tap({540, 1130});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, CanvasGroupAlphaMultipliesDownTheBranch) {
    GameObject* panel = Element("panel", {0.5f, 0.5f}, {400, 400});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = Element("inner", {0.5f, 0.5f}, {100, 100}, {0, 0}, panel);
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* img = inner->AddComponent<Image>();
    img->color = {1, 1, 1, 0.8f};
    ui.BuildDrawList();
    const UiDrawList& list = ui.DrawList();
    ASSERT_EQ(list.vertices.size(), 4u);
    // The group alphas and the image's own multiply into the vertex colour: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(list.vertices[0].color.a, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace rv::testing
