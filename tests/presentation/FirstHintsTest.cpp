/*
 * Follows the two beginner hints through a match: the moving hint until the stick has been
 * dragged, then the tap hint until a shot. Each finished hint leaves a 1 under its key in the
 * store, and the second Load in the test relies on those values still being there.
 */
#include "presentation/FirstHints.h"

#include "../match/MatchFixture.h"
#include "platform/ui/RectTransform.h"
#include "progress/PrefKeys.h"

#include <gtest/gtest.h>

namespace rv::match_test {
namespace {

class FirstHintsTest : public MatchTest {
protected:
    void Find() {
        hints = world.scene().FindObjectOfType<FirstHints>();
        ASSERT_NE(hints, nullptr);
        stick = world.scene().FindObjectOfType<Joystick>();
    }
    [[nodiscard]] bool Moving() const { return hints->moveHint->activeSelf(); }
    [[nodiscard]] bool Tapping() const { return hints->tapHint->activeSelf(); }
    // Presses the middle of the stick's zone, slides 200 up and holds for three steps before
    // letting go, so that the drag is seen by several updates.
    void Drag() {
        const UiRect zone = stick->GetComponent<RectTransform>()->ScreenRect();
        const Vec2 thumb{zone.x + zone.width / 2, zone.y + zone.height / 2};
        world.TouchDown(thumb);
        world.Step();
        world.TouchMove(thumb + Vec2(0, 200));
        world.Step(3);
        world.TouchUp(thumb + Vec2(0, 200));
        world.Step();
    }

    FirstHints* hints = nullptr;
    Joystick* stick = nullptr;
};

TEST_F(FirstHintsTest, MoveThenTapHintEachUntilDoneOnceThenNeverAgain) {
    Load(Scenario(1, 2));
    Find();
    world.Step(3);
    EXPECT_FALSE(Moving()) << "not over the intro";
    menu->ButtonStart();
    world.Step(2);
    EXPECT_TRUE(Moving());
    EXPECT_FALSE(Tapping());
    // The ball is in hand before the drag, so the tap hint is held back only by the unfinished
    // moving hint.
    Hold(balls[0]);
    world.Step();
    EXPECT_FALSE(Tapping()) << "one hint at a time: moving first";
    Drag();
    EXPECT_FALSE(Moving());
    EXPECT_TRUE(Tapping());
    EXPECT_EQ(store.GetInt(keys::kHintMoveDone, 0), 1);
    control->ButtonShoot();  // as a tap does
    world.StepSeconds(0.5f);
    EXPECT_FALSE(Tapping());
    EXPECT_EQ(store.GetInt(keys::kHintTapDone, 0), 1);

    // The next map: neither comes back, even holding a ball.
    Load(Scenario(1, 2));
    // Loading builds the scene anew, so the old pointers must be looked up again.
    Find();
    menu->ButtonStart();
    Hold(balls[0]);
    world.Step(3);
    EXPECT_FALSE(Moving());
    EXPECT_FALSE(Tapping());
}

}  // namespace
}  // namespace rv::match_test
