// Layouts that adapt to the screen's shape: a landscape placement and
// branches that shrink to fit the parent and the safe area.
#include "UiTestWorld.h"

#include "platform/ui/Text.h"

namespace rv::testing {
namespace {

void ExpectRect(const UiRect& r, float x, float y, float w, float h, float tol = 0.01f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

TEST_F(UiTest, LandscapePlacementIsUsedWhileTheParentIsWiderThanTall) {
    GameObject* o = Element("column", {0.5f, 0.5f}, {400, 200}, {0, 300});
    auto* rt = o->GetComponent<RectTransform>();
    rt->landscape = RectPlacement{{1, 0}, {1, 0}, {1, 0}, {300, 100}, {-20, 20}};
    canvas->matchWidthOrHeight = 0.5f;

    ui.Layout();  // 1080x1920: the fields
    ExpectRect(rt->rect(), 340, 1160, 400, 200);
    EXPECT_FALSE(rt->usedLandscape());

    Screen::Set(1920, 1080);
    ui.Layout();
    ExpectRect(rt->rect(), 1600, 20, 300, 100);
    EXPECT_TRUE(rt->usedLandscape());
    // Moving it by screen position moves the placement in use.
    rt->SetScreenPosition({1000, 500});
    ui.Layout();
    EXPECT_NEAR(rt->ScreenPosition().x, 1000, 0.01f);
    EXPECT_NEAR(rt->ScreenPosition().y, 500, 0.01f);
    EXPECT_EQ(rt->anchoredPosition, Vec2(0, 300));

    Screen::Set(1080, 1080);  // square counts as upright
    ui.Layout();
    EXPECT_FALSE(rt->usedLandscape());
}

TEST_F(UiTest, ShrinkToFitScalesTheWholeBranchAndNeverGrowsIt) {
    Screen::Set(1920, 1080);  // canvas scale 1: 1920x1080 units
    GameObject* group = Element("group", {0.5f, 0.5f}, {1000, 1500});
    group->GetComponent<RectTransform>()->shrinkToFit = true;
    GameObject* child = Element("child", {0.5f, 1}, {200, 100}, {0, -50}, group);
    auto* label = child->AddComponent<Text>("x");
    label->fontSize = 50;
    ui.Layout();

    const float s = 1080.0f / 1500.0f;
    auto* g = group->GetComponent<RectTransform>();
    auto* c = child->GetComponent<RectTransform>();
    ExpectRect(g->rect(), 960 - 500 * s, 0, 1000 * s, 1080);
    EXPECT_NEAR(g->canvasScale(), s, 1e-5f);
    EXPECT_NEAR(c->canvasScale(), s, 1e-5f);  // fonts and sizes below shrink alike
    ExpectRect(c->rect(), 960 - 100 * s, 1080 - 100 * s, 200 * s, 100 * s);

    // Room enough: the designed size, at the canvas's scale.
    Screen::Set(1920, 2400);
    ui.Layout();
    EXPECT_NEAR(g->canvasScale(), canvas->ScaleFactor(), 1e-5f);
    EXPECT_NEAR(g->rect().height, 1500 * canvas->ScaleFactor(), 0.01f);
}

TEST_F(UiTest, ShrinkToFitKeepsOutOfTheUnsafeEdges) {
    Screen::Set(1920, 1080);
    Screen::SetSafeArea({120, 0, 0, 40});  // a notch on the left, a bar below
    // A backdrop over the whole screen; its group still avoids the notch.
    GameObject* backdrop = Element("backdrop", {0, 0}, {0, 0});
    backdrop->GetComponent<RectTransform>()->Stretch();
    backdrop->GetComponent<RectTransform>()->ignoreSafeArea = true;
    GameObject* corner = Element("corner", {0, 0}, {400, 200}, {0, 0}, backdrop);
    auto* rt = corner->GetComponent<RectTransform>();
    rt->pivot = {0, 0};
    rt->shrinkToFit = true;
    ui.Layout();
    ExpectRect(rt->rect(), 120, 40, 400, 200);

    // Stretched wider than the room: smaller units would not make it fit.
    rt->SetAnchors({0, 0}, {1, 0});
    rt->sizeDelta = {100, 200};
    ui.Layout();
    EXPECT_NEAR(rt->canvasScale(), 1, 1e-5f);
}

}  // namespace
}  // namespace rv::testing
