/*
 * Drives the on-screen joystick with simulated touches and checks its direction, the position of
 * its base and knob, and which fingers it claims. The fixture builds a touch zone that holds the
 * base, which in turn holds the knob, and runs one frame so that the tests start from a finished
 * layout. Directions are fractions of the radius, from -1 to 1 on each axis, with up positive. The
 * shaping of a raw direction is a static function and is tested without any scene.
 */
#include "UiTestWorld.h"

#include "platform/ui/Joystick.h"

namespace rv::testing {
namespace {

// Zone: the lower 45 % of a 1080x1920 screen (scale 1), radius 150 pixels.
class JoystickTest : public UiTest {
protected:
    JoystickTest() {
        zone = scene.CreateObject("zone", canvasObject->transform());
        zone->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0.45f});
        // No size beyond the anchors, so the zone is exactly 1080 x 864 pixels with its centre at
        // (540, 432).
        zone->GetComponent<RectTransform>()->sizeDelta = Vec2(0);
        stick = zone->AddComponent<Joystick>();
        GameObject* back = Element("joystickBack", {0.5f, 0.5f}, {300, 300}, {0, 0}, zone);
        // The knob is a child of the base, so it travels along when the base jumps to the thumb.
        GameObject* knob = Element("joystick", {0.5f, 0.5f}, {120, 120}, {0, 0}, back);
        stick->background = back->AddComponent<Image>();
        stick->knob = knob->AddComponent<Image>();
        Frame();
    }
    [[nodiscard]] GameObject* base() const { return stick->background->gameObject(); }
    [[nodiscard]] Vec2 KnobOnScreen() const {
        return stick->knob->GetComponent<RectTransform>()->ScreenPosition();
    }

    GameObject* zone = nullptr;
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, BaseAppearsUnderTheThumbAndTheKnobFollowsWithinTheRadius) {
    EXPECT_FALSE(base()->activeSelf());
    Touch(TouchPhase::Began, {300, 400});
    EXPECT_TRUE(stick->held());
    EXPECT_TRUE(base()->activeSelf());
    const Vec2 basePos = stick->background->GetComponent<RectTransform>()->ScreenPosition();
    EXPECT_NEAR(basePos.x, 300, 0.01f);
    EXPECT_NEAR(basePos.y, 400, 0.01f);

    Touch(TouchPhase::Moved, {375, 400});
    // 75 of 150 pixels is half the radius.
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-4f);
    EXPECT_NEAR(KnobOnScreen().x, 375, 0.01f);

    Touch(TouchPhase::Moved, {300, 900});  // far beyond the radius (and the zone)
    EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 1.0f, 1e-4f);
    // The finger is 500 pixels up, but the knob stops one radius above the base: 400 + 150 = 550.
    EXPECT_NEAR(KnobOnScreen().y, 550, 0.01f);

    Touch(TouchPhase::Ended, {300, 900});
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->Direction(), Vec2(0));
    EXPECT_FALSE(base()->activeSelf());
}

TEST_F(JoystickTest, SmallMovesInsideTheDeadZoneReadZero) {
    Touch(TouchPhase::Began, {500, 300});
    Touch(TouchPhase::Moved, {500 + 15, 300 + 10});  // 0.12 of the radius
    EXPECT_EQ(stick->Direction(), Vec2(0));
    Touch(TouchPhase::Moved, {500 + 30, 300});  // 0.2
    // Beyond the dead zone the value is passed on as it is, not stretched to start from zero: 30 /
    // 150 stays 0.2.
    EXPECT_NEAR(stick->Horizontal(), 0.2f, 1e-4f);
}

TEST_F(JoystickTest, RadiusIsInCanvasUnits) {
    Screen::Set(540, 960);  // half scale: 150 units are 75 pixels
    // A frame has to run after the screen change so that the new scale is in force before the
    // touch.
    Frame();
    Touch(TouchPhase::Began, {200, 200});
    Touch(TouchPhase::Moved, {200, 200 - 37.5f});
    EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-4f);
}

TEST(JoystickShape, DeadZoneClampAndSnapping) {
    struct Case {
        Vec2 in;
        JoystickSnap snap;
        Vec2 out;
    };
    // The x and y share of a 45 degree direction of length 1.
    const float d = 0.70710678f;
    // Snapping turns the vector but keeps its length: (0.6, 0.3) is 0.67082 long and lands on the
    // x axis with all of it. The dead zone also goes by length, so (0.05, 0.1), at 0.112, reads
    // zero. Longer vectors are cut to 1, as (3, 4) becomes (0.6, 0.8), and a NaN in one part
    // clears both.
    const Case cases[] = {
        {{0.1f, 0.1f}, JoystickSnap::None, {0, 0}},
        {{0.3f, -0.4f}, JoystickSnap::None, {0.3f, -0.4f}},
        {{3, 4}, JoystickSnap::None, {0.6f, 0.8f}},
        {{0.6f, 0.3f}, JoystickSnap::Axes, {0.67082f, 0}},
        {{-0.2f, 0.5f}, JoystickSnap::Axes, {0, 0.53852f}},
        {{0.5f, 0.45f}, JoystickSnap::EightWay, {0.67268f * d, 0.67268f * d}},
        {{-0.9f, 0.1f}, JoystickSnap::EightWay, {-0.90554f, 0}},
        {{0.05f, 0.1f}, JoystickSnap::Axes, {0, 0}},
        {{NAN, 0.5f}, JoystickSnap::None, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 v = Joystick::Shape(c.in, 0.15f, c.snap);
        EXPECT_NEAR(v.x, c.out.x, 1e-4f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(v.y, c.out.y, 1e-4f) << c.in.x << "," << c.in.y;
    }
}

TEST_F(JoystickTest, TheStickOwnsItsTouchAndOtherFingersPassThrough) {
    Touch(TouchPhase::Began, {300, 300}, 0);
    EXPECT_TRUE(UiSystem::TouchOnUi(0));
    Touch(TouchPhase::Began, {800, 300}, 1);  // a second thumb taps inside the zone
    EXPECT_EQ(stick->fingerId(), 0);
    EXPECT_FALSE(UiSystem::TouchOnUi(1));
    // ASSERT, because the next line reads the first entry.
    ASSERT_EQ(UiSystem::WorldTouches().size(), 1u);
    EXPECT_EQ(UiSystem::WorldTouches()[0].fingerId, 1);
}

TEST_F(JoystickTest, TouchesOutsideTheZoneOrOnButtonsLeaveItAlone) {
    // The zone ends at y 864, well below this touch.
    Touch(TouchPhase::Began, {540, 1500});
    EXPECT_FALSE(stick->held());
    EXPECT_FALSE(UiSystem::TouchOnUi(0));
    Touch(TouchPhase::Ended, {540, 1500});

    int clicks = 0;
    // The button's centre is at (918, 192), inside the zone, so this shows that a button takes the
    // touch ahead of the stick.
    MakeButton("shoot", {0.85f, 0.1f}, {150, 150}, &clicks);
    Tap({0.85f * 1080, 0.1f * 1920});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stick->held());
}

TEST_F(JoystickTest, FixedStickMeasuresFromItsBase) {
    stick->floating = false;
    // The fixture's first frame ran while the stick was still floating and left the base hidden,
    // so the test shows it by hand.
    base()->SetActive(true);
    Frame();
    Touch(TouchPhase::Began, {100, 200});  // the base stays at the zone's centre (540, 432)
    EXPECT_TRUE(base()->activeSelf());
    // One radius right of the base. Measured from where the finger went down, the direction would
    // point up as well.
    Touch(TouchPhase::Moved, {540 + 150, 432});
    EXPECT_NEAR(stick->Horizontal(), 1.0f, 1e-3f);
    EXPECT_NEAR(stick->Vertical(), 0.0f, 1e-3f);
}

TEST_F(JoystickTest, DisablingReleasesTheStick) {
    Touch(TouchPhase::Began, {300, 300});
    Touch(TouchPhase::Moved, {400, 300});
    EXPECT_GT(stick->Horizontal(), 0);
    zone->SetActive(false);
    // Read right after the zone is switched off, with no frame run in between.
    EXPECT_EQ(stick->Direction(), Vec2(0));
    // The finger is still down, but its later moves must not bring the stick back to life.
    Touch(TouchPhase::Moved, {450, 300});
    EXPECT_EQ(stick->Direction(), Vec2(0));
}

}  // namespace
}  // namespace rv::testing
