/*
 * Tests buttons through the real path of a touch: events are queued in Input, a frame lets
 * UiSystem find what lies under them, and the button's listener raises a counter. The cases cover
 * when a press becomes a click, which element on top receives it, and which touches are left for
 * the game world. Tap and Touch come from the shared fixture, while tests that need several events
 * in one frame queue them directly and call Frame themselves.
 */
#include "UiTestWorld.h"

#include "platform/ui/CanvasGroup.h"

namespace rv::testing {
namespace {

// A 200x100 button in the middle of a 1080x1920 screen: x 440..640, y 910..1010.
class ButtonTest : public UiTest {
protected:
    // The listener counts through the address of clicks, so a test may set it back to zero between
    // taps.
    ButtonTest() { button = MakeButton("button", {0.5f, 0.5f}, {200, 100}, &clicks); }
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksOnlyForTapsInsideIt) {
    struct Case {
        Vec2 at;
        int clicks;
    };
    // The points at 441,911 and 639,1009 lie one pixel inside opposite corners; the misses are at
    // least ten pixels outside an edge.
    const Case cases[] = {{{540, 960}, 1}, {{441, 911}, 1},  {{639, 1009}, 1},
                          {{430, 960}, 0}, {{540, 1020}, 0}, {{100, 100}, 0}};
    for (const Case& c : cases) {
        clicks = 0;
        Tap(c.at);
        EXPECT_EQ(clicks, c.clicks) << "tap at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(ButtonTest, ClickFiresOnReleaseNotOnPress) {
    Touch(TouchPhase::Began, {540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->pressed());
    Touch(TouchPhase::Ended, {540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
}

TEST_F(ButtonTest, DraggingOffAndReleasingOutsideCancels) {
    Touch(TouchPhase::Began, {540, 960});
    Touch(TouchPhase::Moved, {800, 960});
    Touch(TouchPhase::Ended, {800, 960});
    EXPECT_EQ(clicks, 0);

    // Back over the button before letting go still counts.
    Touch(TouchPhase::Began, {540, 960});
    Touch(TouchPhase::Moved, {800, 960});
    Touch(TouchPhase::Moved, {600, 950});
    Touch(TouchPhase::Ended, {600, 950});
    EXPECT_EQ(clicks, 1);

    // A press that began elsewhere does not click when released on the button.
    Touch(TouchPhase::Began, {100, 100});
    Touch(TouchPhase::Moved, {540, 960});
    Touch(TouchPhase::Ended, {540, 960});
    EXPECT_EQ(clicks, 1);

    Touch(TouchPhase::Began, {540, 960});
    // A cancelled touch never clicks, even though it ends over the button it pressed.
    Touch(TouchPhase::Canceled, {540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SmallButtonsTakeTouchesOverAtLeast48Dp) {
    Screen::Set(1080, 1920, 320);  // 2 pixels per dp: at least 96 pixels square
    button->gameObject()->GetComponent<RectTransform>()->sizeDelta = {20, 20};
    // The 96 pixel square reaches 48 pixels from the centre, so 45 away hits and 52 away misses,
    // although the button itself is only 20 units wide.
    Tap({540 + 45, 960});
    EXPECT_EQ(clicks, 1);
    Tap({540, 960 - 45});
    EXPECT_EQ(clicks, 2);
    Tap({540 + 52, 960});
    EXPECT_EQ(clicks, 2);

    Screen::Set(1080, 1920, 160);  // 48 pixels: 45 away is now outside
    Tap({540 + 45, 960});
    EXPECT_EQ(clicks, 2);
    // The 48 pixel square reaches 24 from the centre, so 23 away on both axes is still inside its
    // corner.
    Tap({540 + 23, 960 + 23});
    EXPECT_EQ(clicks, 3);
}

TEST_F(ButtonTest, NotInteractableSwallowsTheTouchWithoutClicking) {
    button->interactable = false;
    Touch(TouchPhase::Began, {540, 960});
    // The button still claims the touch, so a tap on a disabled button does not fall through to
    // the game behind it.
    EXPECT_TRUE(UiSystem::TouchOnUi(0));
    EXPECT_TRUE(UiSystem::WorldTouches().empty());
    Touch(TouchPhase::Ended, {540, 960});
    EXPECT_EQ(clicks, 0);
    // Drawn with the disabled tint.
    const Color tint = button->gameObject()->GetComponent<Image>()->stateTint();
    EXPECT_EQ(tint, button->disabledColor);

    // Clicking from code respects the same flag as a touch does.
    button->Click();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, BecomingNotInteractableDuringAPressCancelsTheClick) {
    Touch(TouchPhase::Began, {540, 960});
    // The flag changes after the press was accepted, so it has to be looked at again on release.
    button->interactable = false;
    Touch(TouchPhase::Ended, {540, 960});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, CanvasGroupsCanLockOrLetTouchesThrough) {
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    // The group sits on the canvas above the button, whose own interactable flag stays true.
    // IsInteractable therefore has to take the ancestors into account.
    group->interactable = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsInteractable());

    group->interactable = true;
    // Unlike a locked group, this one makes the button invisible to touches, so the touch goes on
    // to the world.
    group->blocksRaycasts = false;
    Touch(TouchPhase::Began, {540, 960});
    EXPECT_FALSE(UiSystem::TouchOnUi(0));
    EXPECT_EQ(UiSystem::WorldTouches().size(), 1u);
    Touch(TouchPhase::Ended, {540, 960});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, PressedTintShowsWhileHeldInsideAndFades) {
    // With no fade the tint changes within the same frame, so exact colours can be compared.
    button->fadeDuration = 0;
    Image* img = button->gameObject()->GetComponent<Image>();
    Touch(TouchPhase::Began, {540, 960});
    EXPECT_EQ(img->stateTint(), button->pressedColor);
    Touch(TouchPhase::Moved, {900, 960});
    EXPECT_EQ(img->stateTint(), button->normalColor);
    Touch(TouchPhase::Ended, {900, 960});

    button->fadeDuration = 0.1f;
    Touch(TouchPhase::Began, {540, 960});  // one frame of 1/60 s into a 0.1 s fade
    // About a sixth of the fade has passed, so the tint must lie strictly between the two colours.
    // It starts from the normal colour, which the drag outside brought back.
    EXPECT_GT(img->stateTint().r, button->pressedColor.r);
    EXPECT_LT(img->stateTint().r, button->normalColor.r);
    // Ten more frames make eleven in all, about 0.18 s, well past the end of the fade.
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_NEAR(img->stateTint().r, button->pressedColor.r, 1e-5f);
}

TEST_F(ButtonTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
    int coverClicks = 0;
    // Same place and size as the first button and created after it, so only the order of siblings
    // decides who gets the tap.
    Button* cover = MakeButton("cover", {0.5f, 0.5f}, {200, 100}, &coverClicks);
    Tap({540, 960});
    EXPECT_EQ(coverClicks, 1);
    EXPECT_EQ(clicks, 0);

    // A canvas made earlier but sorted above wins over both.
    cover->gameObject()->SetActive(false);
    canvas->sortOrder = 5;  // now above any new canvas at 0
    GameObject* low = scene.CreateObject("LowCanvas");
    low->AddComponent<Canvas>()->sortOrder = 0;
    int lowClicks = 0;
    // The 400x400 button covers the first one completely, so the tap lies on both and the canvas
    // order alone picks the winner.
    MakeButton("low", {0.5f, 0.5f}, {400, 400}, &lowClicks, low);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(lowClicks, 0);
    canvas->sortOrder = -1;
    Tap({540, 960});
    EXPECT_EQ(lowClicks, 1);
}

TEST_F(ButtonTest, ChildGraphicsPassThePressToTheirButton) {
    GameObject* icon = Element("icon", {0.5f, 0.5f}, {60, 60}, {0, 0}, button->gameObject());
    // The icon lies over the button's centre and has no button of its own, so the press must be
    // passed up to its parent.
    icon->AddComponent<Image>();
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, SwitchingDrawingOffHidesTheButtonButKeepsItsObject) {
    Image* img = button->gameObject()->GetComponent<Image>();
    img->SetEnabled(false);
    Frame();
    EXPECT_TRUE(button->gameObject()->activeInHierarchy());
    EXPECT_TRUE(ui.DrawList().indices.empty());
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);

    img->SetEnabled(true);
    Frame();
    // Six indices are the two triangles of a single rectangle, so the button is drawn once and
    // nothing else is.
    EXPECT_EQ(ui.DrawList().indices.size(), 6u);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersCanBeRemovedAndMayChangeTheInterface) {
    int other = 0;
    const int id = button->AddListener([&] { ++other; });
    button->RemoveListener(id);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(other, 0);

    // A listener that hides its own panel and removes every listener.
    button->RemoveAllListeners();
    // Empties the listener list while that list is being run, so the click has to survive its own
    // listener being removed.
    button->AddListener([&] {
        ++other;
        button->gameObject()->SetActive(false);
        button->RemoveAllListeners();
    });
    Tap({540, 960});
    EXPECT_EQ(other, 1);
    EXPECT_EQ(button->listenerCount(), 0u);
    button->gameObject()->SetActive(true);
    // The button is visible again but has no listeners left, so the count stays at 1.
    Tap({540, 960});
    EXPECT_EQ(other, 1);
}

TEST_F(ButtonTest, TouchesOnTheInterfaceNeverReachTheWorld) {
    GameObject* label = Element("label", {0.5f, 0.2f}, {300, 100});
    label->AddComponent<Image>()->raycastTarget = false;  // decoration only

    // All three fingers go down before one Frame, so they are sorted between interface and world
    // together. The label is centred at a height of 0.2 * 1920 = 384 and spans 334 to 434, so
    // finger 1 at 300 misses it.
    Input::QueueTouch(0, TouchPhase::Began, {540, 960});  // on the button
    Input::QueueTouch(1, TouchPhase::Began, {540, 300});  // on the world
    Input::QueueTouch(2, TouchPhase::Began, {540, 384});  // on the decoration
    Frame();
    EXPECT_TRUE(UiSystem::TouchOnUi(0));
    EXPECT_FALSE(UiSystem::TouchOnUi(1));
    EXPECT_FALSE(UiSystem::TouchOnUi(2));
    ASSERT_EQ(UiSystem::WorldTouches().size(), 2u);
    // The remaining touches keep their order when the interface's touch is taken out.
    EXPECT_EQ(UiSystem::WorldTouches()[0].fingerId, 1);
    EXPECT_EQ(UiSystem::WorldTouches()[1].fingerId, 2);
    EXPECT_TRUE(UiSystem::IsPointerOverUi(0));
    EXPECT_FALSE(UiSystem::IsPointerOverUi(1));

    // Sliding onto the world keeps a touch that began on the interface off it.
    Input::QueueTouch(0, TouchPhase::Moved, {540, 200});
    Frame();
    // TouchOnUi remembers where the touch began, while IsPointerOverUi tells where it is now, so
    // the two differ after the slide.
    EXPECT_TRUE(UiSystem::TouchOnUi(0));
    EXPECT_FALSE(UiSystem::IsPointerOverUi(0));
    EXPECT_EQ(UiSystem::WorldTouches().size(), 2u);
}

TEST_F(ButtonTest, MouseActsAsTheFirstTouch) {
    Input::QueuePointer({540, 960});
    Input::QueueMouseButton(0, true);
    Frame();
    EXPECT_TRUE(UiSystem::TouchOnUi(0));
    EXPECT_TRUE(UiSystem::IsPointerOverUi());
    Input::QueueMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, APressAndReleaseWithinOneFrameClicks) {
    Input::QueueTouch(0, TouchPhase::Began, {540, 960});
    Input::QueueTouch(0, TouchPhase::Ended, {540, 960});
    // Both events must be handled one after the other; looking only at the finger's final state
    // would miss the tap.
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, AFingerHeldOverAHiddenButtonPressesNothingElse) {
    GameObject* lower = scene.CreateObject("LowerCanvas");
    lower->AddComponent<Canvas>()->sortOrder = -1;
    int underClicks = 0;
    // Large enough to lie under the finger at all of the points used below, so once the first
    // button hides, this one is what the finger is over.
    Button* under = MakeButton("under", {0.5f, 0.5f}, {600, 600}, &underClicks, lower);
    Touch(TouchPhase::Began, {540, 960});
    button->gameObject()->SetActive(false);
    Touch(TouchPhase::Moved, {545, 960});
    Touch(TouchPhase::Moved, {550, 960});
    EXPECT_FALSE(under->pressed());
    Touch(TouchPhase::Ended, {550, 960});
    EXPECT_EQ(underClicks, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, DestroyedWhileHeldIsForgottenSafely) {
    Touch(TouchPhase::Began, {540, 960});
    scene.Destroy(button->gameObject());
    // A frame passes between the destruction and the release, so the press must be dropped without
    // touching the destroyed button.
    Frame();
    Touch(TouchPhase::Ended, {540, 960});
    EXPECT_EQ(clicks, 0);
    // The touch still belongs to the interface after its button is gone and is not handed to the
    // world.
    EXPECT_TRUE(UiSystem::WorldTouches().empty());
}

TEST(UiSystemAbsent, GameQueriesAnswerSafely) {
    // Uses no fixture, so no UiSystem may exist here. The static queries must still answer.
    ASSERT_EQ(UiSystem::Current(), nullptr);
    EXPECT_FALSE(UiSystem::TouchOnUi(0));
    EXPECT_FALSE(UiSystem::IsPointerOverUi());
    // Compares addresses: without an interface, the input's own list is returned and not a copy of
    // it.
    EXPECT_EQ(&UiSystem::WorldTouches(), &Input::Touches());
}

}  // namespace
}  // namespace rv::testing
