#include "bot/BotFingers.h"

#include "platform/ui/Joystick.h"

#include "../platform/ui/UiTestWorld.h"

namespace rv::testing {
namespace {

// The stick zone is the lower 40 % of a 1080x1920 screen (scale 1), radius
// 150 pixels; a button sits in the upper half.
class BotFingersTest : public UiTest {
protected:
    BotFingersTest() {
        GameObject* zone = scene.CreateObject("zone", canvasObject->transform());
        zone->AddComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0.4f});
        zone->GetComponent<RectTransform>()->sizeDelta = Vec2(0);
        stick = zone->AddComponent<Joystick>();
        button = MakeButton("button", {0.5f, 0.75f}, {300, 150}, &clicks);
        Frame();
        fingers.SetJoystick(stick);
    }
    // One frame of the bot: decide (done by the test), queue, run.
    void BotFrame() {
        fingers.Update();
        Frame();
    }

    Joystick* stick = nullptr;
    Button* button = nullptr;
    int clicks = 0;
    BotFingers fingers;
};

TEST_F(BotFingersTest, TheStickFingerDragsTheRealStickToTheWantedValueAndLiftsToZero) {
    const struct {
        Vec2 wanted;
        Vec2 read;
    } cases[] = {
        {{0, 1}, {0, 1}},                  // walk
        {{0.5f, 0}, {0.5f, 0}},            // turn right at half speed
        {{-1, -1}, {-0.7071f, -0.7071f}},  // a diagonal is held at the rim
    };
    for (const auto& c : cases) {
        fingers.SetStick(c.wanted);
        for (int i = 0; i < 3; ++i) {
            BotFrame();
        }
        EXPECT_TRUE(stick->held());
        EXPECT_NEAR(stick->Horizontal(), c.read.x, 1e-3f);
        EXPECT_NEAR(stick->Vertical(), c.read.y, 1e-3f);
        fingers.SetStick(Vec2(0));
        BotFrame();
        BotFrame();
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(stick->Direction(), Vec2(0));
        EXPECT_GE(fingers.stickSettledFrames(), 1);
    }
}

TEST_F(BotFingersTest, ATapPressesAButtonOnceAndAnotherWaitsUntilTheFingerIsUp) {
    const UiRect r = button->GetComponent<RectTransform>()->ScreenRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    ASSERT_TRUE(fingers.Tap(centre, 3));
    EXPECT_FALSE(fingers.Tap(centre, 3));  // the finger is still on the glass
    for (int i = 0; i < 8 && fingers.tapping(); ++i) {
        BotFrame();
    }
    BotFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(fingers.tapping());
    EXPECT_EQ(Input::MousePosition(), centre);  // where a throw would aim
    // The stick finger and the tap finger are told apart.
    fingers.SetStick({0, 1});
    BotFrame();
    ASSERT_TRUE(fingers.Tap(centre, 2));
    for (int i = 0; i < 6; ++i) {
        BotFrame();
    }
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(stick->held());
}

TEST_F(BotFingersTest, ASwipeMovesTheTapFingerEvenlyAndLiftsItAtTheEnd) {
    const Vec2 from{540, 1000};
    const Vec2 to{540, 1400};
    ASSERT_TRUE(fingers.Swipe(from, to, 4));
    EXPECT_FALSE(fingers.Tap(from, 2));  // the finger is still on the glass
    BotFrame();                          // down
    EXPECT_EQ(Input::MousePosition(), from);
    BotFrame();
    EXPECT_EQ(Input::MousePosition(), from + Vec2(0, 100));
    for (int i = 0; i < 8 && fingers.tapping(); ++i) {
        BotFrame();
    }
    EXPECT_EQ(Input::MousePosition(), to);
    EXPECT_EQ(clicks, 0);
    // Then an ordinary tap again.
    const UiRect r = button->GetComponent<RectTransform>()->ScreenRect();
    ASSERT_TRUE(fingers.Tap({r.x + r.width / 2, r.y + r.height / 2}, 2));
    for (int i = 0; i < 6; ++i) {
        BotFrame();
    }
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace rv::testing
