#include "UiTestWorld.h"

#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"

#include <string>

namespace rv::testing {
namespace {

// A 600x800 window in the middle of a 1080x1920 screen (x 240..840,
// y 560..1360, one pixel per canvas unit) over a list of ten 600x200 rows,
// each a button: 2000 units of content, 1200 of them out of sight.
class ScrollRectTest : public UiTest {
protected:
    ScrollRectTest() {
        GameObject* window = Element("Window", {0.5f, 0.5f}, {600, 800});
        window->AddComponent<Image>();
        window->AddComponent<RectMask>();
        scroll = window->AddComponent<ScrollRect>();
        GameObject* list = Element("Content", {0, 1}, {600, 0}, Vec2(0), window);
        auto* rt = list->GetComponent<RectTransform>();
        rt->pivot = {0, 1};
        auto* grid = list->AddComponent<GridLayoutGroup>();
        grid->cellSize = {600, 200};
        grid->fitHeight = true;
        scroll->content = rt;
        for (int i = 0; i < 10; ++i) {
            MakeButton(("Row" + std::to_string(i)).c_str(), {0.5f, 0.5f}, {10, 10}, &clicks[i],
                       list);
        }
        Frame();
    }
    // A drag from `from` by `by` pixels in `steps` frames, then let go.
    void Drag(Vec2 from, Vec2 by, int steps, bool holdBeforeRelease = false) {
        Touch(TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            Touch(TouchPhase::Moved, from + by * (static_cast<float>(i) / steps));
        }
        for (int i = 0; holdBeforeRelease && i < 20; ++i) {
            Frame();
        }
        Touch(TouchPhase::Ended, from + by);
    }
    int Clicked() const {
        int n = 0;
        for (int c : clicks) {
            n += c;
        }
        return n;
    }
    ScrollRect* scroll = nullptr;
    int clicks[10]{};
};

TEST_F(ScrollRectTest, OffsetStaysInsideTheRange) {
    EXPECT_FLOAT_EQ(scroll->ScrollRange().y, 1200);
    EXPECT_FLOAT_EQ(scroll->ScrollRange().x, 0);
    const struct {
        float want, got;
    } cases[] = {{-50, 0}, {0, 0}, {500, 500}, {1200, 1200}, {5000, 1200}};
    for (const auto& c : cases) {
        scroll->SetOffset({0, c.want});
        EXPECT_FLOAT_EQ(scroll->Offset().y, c.got) << "asked " << c.want;
    }
    // Fewer rows than the window holds: nothing to scroll, back to the top.
    scroll->SetOffset({0, 900});
    for (int i = 3; i < 10; ++i) {
        scroll->content->transform()->GetChild(i)->gameObject()->SetActive(false);
    }
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(scroll->ScrollRange().y, 0);
    EXPECT_FLOAT_EQ(scroll->Offset().y, 0);
}

TEST_F(ScrollRectTest, TapClicksARowButADragScrollsWithoutClicking) {
    Tap({540, 1250});  // row 0: y 1160..1360
    EXPECT_EQ(clicks[0], 1);

    // Pressed on row 1, then the finger travels up: the list follows it.
    Drag({540, 1000}, {0, 300}, 10, true);
    EXPECT_EQ(Clicked(), 1);
    EXPECT_NEAR(scroll->Offset().y, 300, 1);
    EXPECT_FLOAT_EQ(scroll->velocity().y, 0);  // held still before letting go: no glide

    // A few pixels of wobble are still a tap.
    Touch(TouchPhase::Began, {540, 1250});
    Touch(TouchPhase::Moved, {544, 1247});
    Touch(TouchPhase::Ended, {544, 1247});
    EXPECT_EQ(clicks[2], 1);  // scrolled by 300, row 2 is under y 1250 now
}

TEST_F(ScrollRectTest, AFlingGlidesSlowsAndStopsAtTheEnd) {
    Drag({540, 700}, {0, 240}, 4);
    const float released = scroll->Offset().y;
    const float speed = scroll->velocity().y;
    EXPECT_GT(speed, 1000);
    Frame();
    const float glided = scroll->Offset().y;
    EXPECT_GT(glided, released);
    EXPECT_LT(scroll->velocity().y, speed);

    // Left alone, it comes to rest inside the range.
    for (int i = 0; i < 600 && scroll->velocity() != Vec2(0); ++i) {
        Frame();
    }
    EXPECT_EQ(scroll->velocity(), Vec2(0));
    EXPECT_LE(scroll->Offset().y, 1200);

    // Flung hard at the bottom end: stops right there.
    scroll->SetOffset({0, 1100});
    Drag({540, 700}, {0, 400}, 2);
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_FLOAT_EQ(scroll->Offset().y, 1200);
    EXPECT_EQ(scroll->velocity(), Vec2(0));

    // Without inertia a fling stops with the finger.
    scroll->inertia = false;
    scroll->SetOffset({0, 0});
    Drag({540, 700}, {0, 240}, 4);
    const float atRelease = scroll->Offset().y;
    Frame();
    EXPECT_FLOAT_EQ(scroll->Offset().y, atRelease);
}

TEST_F(ScrollRectTest, WheelScrollsOnlyOverTheWindow) {
    const struct {
        Vec2 pointer;
        float notches;
        float offset;
    } cases[] = {{{540, 960}, -1, 120},
                 {{540, 960}, -3, 480},
                 {{540, 960}, 2, 240},
                 {{100, 960}, -1, 240},  // beside the window
                 {{540, 960}, 10, 0}};
    for (const auto& c : cases) {
        Input::QueuePointer(c.pointer);
        Input::QueueMouseWheel({0, c.notches});
        Frame();
        EXPECT_FLOAT_EQ(scroll->Offset().y, c.offset) << c.notches << " at " << c.pointer.x;
    }
}

TEST_F(ScrollRectTest, RowsOutsideTheWindowTakeNoTouches) {
    // Row 4 (y 360..560 unscrolled) lies just below the window: a tap there
    // lands on nothing of the list.
    Tap({540, 500});
    EXPECT_EQ(Clicked(), 0);
    EXPECT_EQ(ui.Raycast({540, 500}), nullptr);

    // Scrolled by 400, row 4 sits at y 760..960 inside the window.
    scroll->SetOffset({0, 400});
    Frame();
    Tap({540, 900});
    EXPECT_EQ(clicks[4], 1);
    // Row 0 went above the window: its old place takes nothing.
    ASSERT_NE(ui.Raycast({540, 1300}), nullptr);
    EXPECT_EQ(ui.Raycast({540, 1300})->name(), "Row2");
    EXPECT_EQ(ui.Raycast({540, 1400}), nullptr);
}

}  // namespace
}  // namespace rv::testing
