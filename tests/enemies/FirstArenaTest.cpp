// The first arena as the game builds it, played by enemies against a player
// who stands still: they walk between target points away from the player,
// fetch the resting balls and throw them back while the player is in sight.
#include "EnemyWorld.h"

#include "content/MapFile.h"
#include "content/MapScene.h"
#include "menus/RaraveduMenu.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "progress/Balls.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

using Action = RaraveduIA::Action;

TEST(FirstArena, EnemiesFetchWalkAwayAndThrowUntilThePlayerIsDown) {
    test::EnemyWorld w(5);
    MapDefinition map;
    std::string error;
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    const bool loaded = MapFile::Load("maps/arena1.json", map, error);
    ASSERT_TRUE(loaded) << error;
    w.world.Build([&](Scene& scene) { BuildMapScene(scene, map); });
    w.nav.Build(w.world.scene());
    auto* control = w.world.scene().FindObjectOfType<Raravedu>();
    ASSERT_NE(control, nullptr);
    const std::vector<RaraveduIA*> enemies = w.world.scene().FindObjectsOfType<RaraveduIA>();
    ASSERT_EQ(enemies.size(), map.enemies.size());
    control->StartGame();
    const Vec3 player = control->playerScript->transform()->position();

    int fetched = 0;
    int walkedFar = 0;
    int threw = 0;
    std::vector<bool> held(enemies.size()), walking(enemies.size()), throwing(enemies.size());
    for (int tick = 0; tick < 60 * 50 && control->mode == Raravedu::Mode::play; ++tick) {
        w.Ticks(1);
        for (size_t i = 0; i < enemies.size(); ++i) {
            const RaraveduIA* e = enemies[i];
            if (e->hasBall && !held[i]) {
                ++fetched;
            }
            if (e->action == Action::target && !walking[i]) {
                ++walkedFar;
                EXPECT_GT(math::Distance(e->target->position(), player), 9);
            }
            if (e->action == Action::shoting && !throwing[i]) {
                ++threw;
            }
            held[i] = e->hasBall;
            walking[i] = e->action == Action::target;
            throwing[i] = e->action == Action::shoting;
        }
    }
    EXPECT_GT(walkedFar, 3);
    EXPECT_GT(fetched, 0);
    EXPECT_GT(threw, 0);
    ASSERT_EQ(control->mode, Raravedu::Mode::dead);
    // The player is down: every enemy dances where it stands.
    w.Seconds(1);
    for (const RaraveduIA* e : enemies) {
        EXPECT_EQ(e->action, Action::won);
        EXPECT_EQ(e->animator->GetCurrentStateName(), "Dance");
    }
}

// Knocked into the pool, the player walks out by the steps on its east side;
// off the steps its walls still hold.
TEST(FirstArena, PlayerWalksOutOfThePoolByItsSteps) {
    struct Case {
        float z;
        bool out;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.9f, true}, Case{2.8f, false}}) {
        SCOPED_TRACE(c.z);
        test::EnemyWorld w(0, true);  // the interface lays out the stick the thumb goes to
        MapDefinition map;
        std::string error;
        ASSERT_TRUE(Balls::LoadShared(error)) << error;
        ASSERT_TRUE(MapFile::Load("maps/arena1.json", map, error)) << error;
        w.world.Build([&](Scene& scene) { BuildMapScene(scene, map); });
        w.nav.Build(w.world.scene());
        auto* control = w.world.scene().FindObjectOfType<Raravedu>();
        ASSERT_NE(control, nullptr);
        for (RaraveduIA* e : w.world.scene().FindObjectsOfType<RaraveduIA>()) {
            e->gameObject()->SetActive(false);
        }
        w.world.Step(5);
        w.world.scene().FindObjectOfType<RaraveduMenu>()->ButtonStart();
        Transform* player = control->playerScript->transform();
        player->SetPositionAndRotation(Vec3(8, -1.5f, c.z), math::Euler(Vec3(0, 90, 0)));
        w.world.Step(5);  // settles the player and lays out the interface
        const auto* stick = w.world.scene().FindObjectOfType<Joystick>();
        ASSERT_NE(stick, nullptr);
        const auto* rect = stick->GetComponent<RectTransform>();
        const UiRect zone = rect->ScreenRect();
        const Vec2 thumb{zone.x + zone.width / 2, zone.y + zone.height / 2};
        w.world.TouchDown(thumb);
        w.world.Step();
        // Fully up: straight east.
        w.world.TouchMove(thumb + Vec2(0, stick->radius * rect->canvasScale()));
        w.world.StepSeconds(2);
        EXPECT_EQ(player->position().y > -0.1f, c.out) << player->position().y;
        EXPECT_EQ(player->position().x > 12.2f, c.out) << player->position().x;
    }
}

}  // namespace
}  // namespace rv
