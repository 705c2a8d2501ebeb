// The first arena as the game builds it, played by enemies against a player
// who stands still: they walk between target points away from the player,
// fetch the resting balls and throw them back while the player is in sight.
#include "EnemyWorld.h"

#include "content/MapFile.h"
#include "content/MapScene.h"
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

}  // namespace
}  // namespace rv
