/*
 * Checks where the marker for something outside the view lands on the screen and when its image is
 * enabled. The geometry test feeds viewport coordinates straight to the static EdgePoint. The
 * other plays a match with one enemy ahead and one behind, changes their fields by hand and calls
 * LateUpdate itself, so each check sees the result of just the changes before it.
 */
#include "presentation/EnemyMarker.h"

#include "../match/MatchFixture.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "progress/UserSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rv::match_test {
namespace {

TEST(EnemyMarkerEdge, PointsFromTheMiddleTowardWhatIsOutOfView) {
    const Vec2 screen{500, 1000};
    struct Case {
        Vec3 viewport;
        bool shown;
        Vec2 at;
        float degrees;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 5}, false, {}, 0},           // in the middle of the view
        {{1, 0, 5}, false, {}, 0},                 // on its corner, still in view
        {{1.5f, 0.5f, 5}, true, {450, 500}, 0},    // off to the right
        {{0.5f, 2, 5}, true, {250, 950}, 90},      // above
        {{-1, 0.5f, 5}, true, {50, 500}, 180},     // off to the left
        {{1.5f, 0.5f, -5}, true, {50, 500}, 180},  // behind, on the right: mirrored
        {{0.5f, 0.5f, -5}, true, {250, 50}, -90},  // straight behind: down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.viewport.x << "," << c.viewport.y << "," << c.viewport.z);
        Vec2 at{-1};
        float degrees = 0;
        // The 50 is a margin: on this 500 by 1000 screen the point stays within 50 to 450 across
        // and 50 to 950 up, so x 1.5 lands at 450, not 750.
        ASSERT_EQ(EnemyMarker::EdgePoint(c.viewport, screen, 50, at, degrees), c.shown);
        if (c.shown) {
            EXPECT_NEAR(at.x, c.at.x, 1e-3f);
            EXPECT_NEAR(at.y, c.at.y, 1e-3f);
            // Angles are compared modulo a full turn: -180 against 180 differs by -360, whose
            // remainder is 0.
            EXPECT_NEAR(std::remainder(degrees - c.degrees, 360.0f), 0, 1e-3f);
        }
    }
}

class EnemyMarkerTest : public MatchTest {
protected:
    // The setting is shared by the whole process, and a failed assertion leaves the test early, so
    // it is reset here.
    ~EnemyMarkerTest() override { UserSettings::ResetForTests(); }

    void Arm(RaraveduIA* e, bool armed) {
        e->hasBall = armed;
        e->lineClear = true;
        e->action = armed ? RaraveduIA::Action::withBall : RaraveduIA::Action::target;
    }
    [[nodiscard]] bool Shown() const { return marker->GetComponent<Image>()->enabled(); }

    EnemyMarker* marker = nullptr;
};

TEST_F(EnemyMarkerTest, ShowsOnlyForAnArmedEnemyOutOfView) {
    MatchSetup setup = Scenario(2, 1);
    setup.enemyAt = {{0, 0, 12}, {0, 0, -25}};  // ahead of the player, and behind
    Play(setup);
    marker = world.scene().FindObjectOfType<EnemyMarker>();
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(Camera::Main(), nullptr);
    RaraveduIA* ahead = enemies[0];
    RaraveduIA* behind = enemies[1];
    ASSERT_GT(Camera::Main()->WorldToViewportPoint(ahead->PelvisPosition()).z, 0);

    Arm(ahead, true);
    Arm(behind, false);
    marker->LateUpdate();
    EXPECT_FALSE(Shown()) << "the armed enemy is in view";

    Arm(behind, true);
    marker->LateUpdate();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(marker->target.Get(), behind);

    behind->lineClear = false;  // no line to the player: no throw coming
    marker->LateUpdate();
    EXPECT_FALSE(Shown());

    // Undone first, so that only the setting can hide the marker.
    behind->lineClear = true;
    UserSettings::enemyMarker = false;
    marker->LateUpdate();
    EXPECT_FALSE(Shown());
    UserSettings::enemyMarker = true;
    control->mode = Raravedu::Mode::dead;
    marker->LateUpdate();
    EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace rv::match_test
