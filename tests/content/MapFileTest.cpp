/*
 * Checks map reading in two ways: on small texts made by editing one good map, and on the shipped
 * files. The edited texts go through MapFile::Parse, which must either fill the definition or
 * refuse it with file, place and reason. The shipped maps are read with MapFile::Load, and two of
 * them are built into scenes and played for a few seconds. Both fixtures install a shared Balls
 * list first, because a map's special balls are checked against it.
 */
#include "content/BuildList.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "enemies/RaraveduIA.h"
#include "match/ExplosiveObject.h"
#include "match/GlassObject.h"
#include "match/PlayerRaravedu.h"
#include "match/Raravedu.h"
#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "menus/RaraveduMenu.h"
#include "platform/fracture/Fracturable.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "presentation/PoolingCentral.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"
#include "progress/Maps.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// The smallest map the rules accept; cases below break it one way each.
const char* kGood = R"({
  "player": { "position": [0, 0, -4] },
  "boxes": [ { "name": "Floor", "center": [0, -0.5, 0], "size": [20, 1, 20],
               "surface": "court", "walkable": true } ],
  "targets": [ [3, 0, 3] ],
  "enemies": [ { "position": [0, 0, 5] } ],
  "balls": [ { "position": [0, 0.3, 0] } ]
})";

// count copies of item, comma-separated.
std::string Repeated(const std::string& item, int count) {
    // The first copy is written before the loop, so the result holds at least one item: a count of
    // 101 gives 101 entries and 100 separators.
    std::string out = item;
    for (int i = 1; i < count; ++i) {
        out += ", " + item;
    }
    return out;
}

// Changes the first match only, so from has to be specific enough to hit the intended place in
// kGood. When from is not found, a failure is recorded and the text comes back unchanged;
// otherwise an edit that no longer applies would leave a good map posing as a bad one.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Installs a shared list of three default balls, so the valid specialBall numbers are 0 to 2
// whatever the shipped list holds. The SpecialBallOutsideTheList case depends on that size.
class MapFileTest : public ::testing::Test {
protected:
    MapFileTest() {
        Balls list;
        list.balls.resize(3);
        Balls::SetShared(list);
    }
};

TEST_F(MapFileTest, TheSmallestGoodMapReads) {
    MapDefinition map;
    std::string error;
    ASSERT_TRUE(MapFile::Parse("maps/small.json", kGood, map, error)) << error;
    EXPECT_EQ(map.boxes.size(), 1u);
    EXPECT_EQ(map.enemies.size(), 1u);
    EXPECT_EQ(map.balls.size(), 1u);
    // kGood sets no match length, and the field must stay unset rather than turn into a number, so
    // that a map without one can be told from a map that asks for one.
    EXPECT_FALSE(map.match.minutes.has_value());
}

// One refused map. The name becomes the last part of the test's name, so it has to be unique in
// the table and made of letters, digits or underscores.
struct BadCase {
    const char* name;
    std::string text;
    std::string place;   // where the message points
    std::string reason;  // what it says
};

class BadMapTest : public MapFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadMapTest, IsRefusedWithTheFileThePlaceAndTheReason) {
    MapDefinition map;
    // A marker put in before parsing: a refused file must leave the caller's definition as it was,
    // so a half-read map never replaces a good one.
    map.name = "untouched";
    std::string error;
    EXPECT_FALSE(MapFile::Parse("maps/broken.json", GetParam().text, map, error));
    EXPECT_EQ(map.name, "untouched");
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // starts-with check: the message has to open with the file's path.
    EXPECT_EQ(error.rfind("maps/broken.json:", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().place), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Each case makes one edit to kGood. Where a limit is tested the value sits just past it: 101
// balls against 100, 25 enemies against 24, specialBall 3 with three balls in the list. Malformed
// drops the colon after "balls", which stands on the seventh line of kGood, hence the 7 in its
// place. ExplosivesTouching sets two explosives 0.6 apart and expects the second one to be blamed.
// When a limit in the reader changes, the edit and the expected reason change together.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMapTest,
    ::testing::Values(
        BadCase{"Malformed", Replace(kGood, "\"balls\":", "\"balls\""),
                "broken.json:7:", "syntax error"},
        BadCase{"NoBall", Replace(kGood, R"({ "position": [0, 0.3, 0] })", ""), "", "no ball"},
        BadCase{"TargetOffTheFloor", Replace(kGood, "[3, 0, 3]", "[30, 0, 3]"), "targets[0]",
                "not standing on a walkable box"},
        BadCase{"TargetInTheAir", Replace(kGood, "[3, 0, 3]", "[3, 4, 3]"), "targets[0]",
                "not standing on a walkable box"},
        BadCase{"EnemyOffTheFloor", Replace(kGood, "[0, 0, 5]", "[0, 0, 50]"),
                "enemies[0].position", "walkable"},
        BadCase{
            "UnknownTemplate",
            Replace(
                kGood, "\"targets\"",
                R"("props": [ { "template": "spaceship", "position": [0, 0, 0] } ], "targets")"),
            "props[0].template", "unknown template \"spaceship\""},
        BadCase{"PlayerOnlyWall",
                Replace(kGood, "\"walkable\": true", "\"walkable\": false, \"playerOnly\": true"),
                "boxes[0].playerOnly", "needs \"walkable\": true"},
        BadCase{"UnknownSurface", Replace(kGood, "\"court\"", "\"lava\""), "boxes[0].surface",
                "unknown surface"},
        BadCase{"MisspeltField", Replace(kGood, "\"balls\"", "\"bals\""), "bals",
                "not a known field"},
        BadCase{"SpecialBallOutsideTheList",
                Replace(kGood, R"({ "position": [0, 0.3, 0] })",
                        R"({ "position": [0, 0.3, 0], "specialBall": 3 })"),
                "balls[0].specialBall", "0 to 2"},
        BadCase{"ShortVector", Replace(kGood, "[3, 0, 3]", "[3, 0]"), "targets[0]",
                "three numbers"},
        BadCase{"TooManyBalls",
                Replace(kGood, R"({ "position": [0, 0.3, 0] })",
                        Repeated(R"({ "position": [0, 0.3, 0] })", 101)),
                "balls", "must hold 0 to 100 entries, found 101"},
        BadCase{"TooManyEnemies",
                Replace(kGood, R"({ "position": [0, 0, 5] })",
                        Repeated(R"({ "position": [0, 0, 5] })", 25)),
                "enemies", "must hold 0 to 24 entries, found 25"},
        BadCase{"DeepValue",
                Replace(kGood, "[3, 0, 3]", std::string(3000, '[') + std::string(3000, ']')),
                "broken.json:", "nested deeper than 64 levels"},
        BadCase{"ExplosiveOffTheFloor",
                Replace(kGood, "\"targets\"",
                        R"("explosives": [ { "position": [40, 0, 0] } ], "targets")"),
                "explosives[0].position", "the explosive"},
        BadCase{"ExplosivesTouching",
                Replace(kGood, "\"targets\"",
                        R"("explosives": [ { "position": [4, 0, 0] }, { "position": [4.6, 0, 0] } ],
                           "targets")"),
                "explosives[1].position", "touches the explosive explosives[0]"},
        BadCase{
            "BoxInTheAir",
            Replace(kGood, "\"targets\"", R"("crates": [ { "position": [2, 5, 0] } ], "targets")"),
            "crates[0].position", "walkable"},
        BadCase{"GlassWithoutAFrame",
                Replace(kGood, "\"targets\"",
                        R"("glass": [ { "position": [2, 0, 0], "width": 2 } ], "targets")"),
                "glass[0]", "needs a \"frame\""},
        BadCase{"GlassInAnUnknownFrame",
                Replace(kGood, "\"targets\"",
                        R"("glass": [ { "position": [2, 0, 0], "frame": "cheese" } ], "targets")"),
                "glass[0].frame", "unknown surface"},
        BadCase{"NoPlayer", Replace(kGood, R"("player": { "position": [0, 0, -4] },)", ""), "",
                "player"}),
    [](const auto& info) { return info.param.name; });

// The ramp tilts 10 degrees about its centre at height 1, so its surface climbs about 0.18 per
// unit of z. With half the thickness added, the top is near 1.81 at z = 4 and near 0.40 at z = -4,
// which the bounds 1.6 and 0.6 bracket. A flat reading of the box would give 1.1 at both ends and
// fail both.
TEST_F(MapFileTest, RampsCountAsFloorWhereTheirTopIs) {
    MapDefinition map;
    MapBox ramp;
    ramp.center = {0, 1, 0};
    ramp.size = {4, 0.2f, 10};
    ramp.euler = {-10, 0, 0};  // rises towards +Z
    ramp.walkable = true;
    map.boxes.push_back(ramp);
    float top = 0;
    ASSERT_TRUE(MapFile::FloorUnder(map, {0, 2, 4}, top));
    EXPECT_GT(top, 1.6f);
    // The point is slightly below the surface here, 0.3 against about 0.40, and still counts as
    // standing on it. The last query is some 1.8 below the surface and must not.
    ASSERT_TRUE(MapFile::FloorUnder(map, {0, 0.3f, -4}, top));
    EXPECT_LT(top, 0.6f);
    EXPECT_FALSE(MapFile::FloorUnder(map, {0, 0, 4}, top));  // under the high end
}

// The shipped build list and maps: they load, and the arena is a real level.
class ShippedMapsTest : public ::testing::Test {
protected:
    // Installs the fixture's own preferences, then resets GameManager so that progress from an
    // earlier test does not carry over. The shipped ball list is shared before any test reads a
    // map, since special balls are checked against it.
    ShippedMapsTest() : world(1, 1.0f / 64.0f, PhysicsOnly()) {
        SetPrefs(&store);
        GameManager::ResetForTests();
        std::string error;
        Balls shipped;
        EXPECT_TRUE(Balls::LoadAsset(Balls::kAssetPath, shipped, error)) << error;
        Balls::SetShared(shipped);
    }
    // Static because the constructor calls it while initialising world. It starts from the bare
    // engine and turns on physics, which the tests below need for balls and props to settle.
    static EngineDef PhysicsOnly() {
        EngineDef def = EngineDef::Bare();
        def.physics = true;
        return def;
    }
    // The scene is emptied while the preferences are still installed, in case an object uses them
    // as it goes. The global pointer is then cleared, because store is destroyed with the fixture.
    ~ShippedMapsTest() override {
        world.scene().Clear();
        SetPrefs(nullptr);
    }
    // Declared before world, so it is built first and destroyed last.
    MemoryPreferenceStore store;
    TestWorld world;
};

TEST_F(ShippedMapsTest, TheBuildListIsLoaderTutorialThenTheFirstArena) {
    std::vector<SceneDefinition> scenes;
    std::string error;
    ASSERT_TRUE(BuildList::Load(scenes, error)) << error;
    // Only the first three places are fixed here; the full count is checked in the next test. The
    // order matters because scenes are loaded by index, with the first arena at 2.
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].name, "Loader");
    EXPECT_EQ(scenes[1].name, "Tutorial");
    EXPECT_EQ(scenes[2].name, "Arena 1");
}

TEST_F(ShippedMapsTest, EveryMapSceneHasItsRecordAndEveryMapFileReads) {
    std::vector<SceneDefinition> scenes;
    std::string error;
    ASSERT_TRUE(BuildList::Load(scenes, error)) << error;
    Maps records;
    ASSERT_TRUE(Maps::LoadAsset("maps.json", records, error)) << error;
    ASSERT_EQ(scenes.size(), 34u);
    EXPECT_TRUE(BuildList::MatchesMapRecords(scenes.size(), records.maps.size(), error)) << error;
    // Scene 0, the loader, has no map record, so the record for scene i is at i - 1: 34 scenes go
    // with 33 records.
    for (size_t i = 1; i < scenes.size(); ++i) {
        EXPECT_EQ(records.maps[i - 1].name, scenes[i].name) << i;
    }
    // Enemies rise from 3 to 12 along the arenas, never by more than two at once.
    int previous = 3;
    // Starts at 2 because arena1 has its own test with tighter limits. previous begins at 3, so
    // arena2 may hold at most 5 enemies. Only the climb is capped; a map with fewer enemies than
    // the one before also passes.
    for (int n = 2; n <= 32; ++n) {
        MapDefinition map;
        const std::string file = "maps/arena" + std::to_string(n) + ".json";
        ASSERT_TRUE(MapFile::Load(file, map, error)) << error;
        const int enemies = static_cast<int>(map.enemies.size());
        EXPECT_GE(enemies, 3) << file;
        EXPECT_LE(enemies, 12) << file;
        EXPECT_LE(enemies, previous + 2) << file;
        EXPECT_GT(map.balls.size(), map.enemies.size()) << file;
        previous = enemies;
    }
    // previous now holds the count of arena32, so the last arena must have exactly the maximum.
    EXPECT_EQ(previous, 12);
}

TEST(BuildListRecords, AMapListThatDoesNotMatchTheScenesIsRefused) {
    std::string error;
    EXPECT_TRUE(BuildList::MatchesMapRecords(34, 33, error));
    // One record too few, one too many, and far too few. The middle value equals the number of
    // scenes, which is what results from counting the loader as a map.
    for (size_t records : {32u, 34u, 6u}) {
        // Emptied each time so that a message left from the previous count cannot satisfy the
        // searches below.
        error.clear();
        EXPECT_FALSE(BuildList::MatchesMapRecords(34, records, error));
        EXPECT_NE(error.find("maps.json: has " + std::to_string(records) + " map records"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("has 33 map scenes"), std::string::npos) << error;
    }
}

TEST_F(ShippedMapsTest, TheFirstArenaHasWhatAMatchNeedsAndRunsWithoutFailing) {
    MapDefinition map;
    std::string error;
    ASSERT_TRUE(MapFile::Load("maps/arena1.json", map, error)) << error;
    EXPECT_GE(map.balls.size(), 8u);
    EXPECT_LE(map.balls.size(), 12u);
    EXPECT_GE(map.enemies.size(), 4u);
    EXPECT_LE(map.enemies.size(), 6u);
    // Wherever the player stands at the start, enemies have places to go far from it.
    int far = 0;
    // Counts the targets more than 9 units from the player's start; at least six are required.
    for (const Vec3& t : map.targets) {
        far += math::Distance(t, map.playerPosition) > 9 ? 1 : 0;
    }
    EXPECT_GE(far, 6);

    world.SetBuildList({{"Loader", [](Scene&) {}},
                        {"Tutorial", [](Scene&) {}},
                        {"Arena", [&map](Scene& s) { BuildMapScene(s, map); }}});
    ASSERT_TRUE(world.LoadScene(2));
    Scene& s = world.scene();
    auto* control = s.FindObjectOfType<Raravedu>();
    ASSERT_TRUE(control);
    // The match totals must come from the map itself, so the expected values are read from the
    // definition instead of being written as numbers.
    EXPECT_EQ(control->totalEnemies, static_cast<int>(map.enemies.size()));
    EXPECT_EQ(control->totalBalls, static_cast<int>(map.balls.size()));
    EXPECT_FALSE(control->autoShoot);
    EXPECT_EQ(control->totalSeconds, 120);
    EXPECT_TRUE(control->playerScript && control->menu && control->joystick &&
                control->cameraControl && control->cameraBullet && control->effects &&
                control->introCam);
    EXPECT_TRUE(control->playerScript->joystick);
    EXPECT_EQ(s.FindGameObjectsWithTag("Target").size(), map.targets.size());
    EXPECT_FALSE(s.FindGameObjectsWithTag("Water").empty());
    EXPECT_FALSE(s.FindGameObjectsWithTag("Out").empty());
    EXPECT_EQ(s.FindGameObjectsWithTag("Heart").size(), map.hearts.size());
    for (RaraveduIA* e : s.FindObjectsOfType<RaraveduIA>()) {
        EXPECT_TRUE(e->pelvis);
        EXPECT_EQ(e->pelvis->gameObject()->layer(), layers::kEnemy);
    }
    // Two seconds pass before the start button, letting the balls drop and settle; the three after
    // it take the match into play.
    world.StepSeconds(2);
    control->menu->ButtonStart();
    world.StepSeconds(3);
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
    for (RaraveduBall* b : s.FindObjectsOfType<RaraveduBall>()) {
        const Vec3 p = b->transform()->position();
        EXPECT_FALSE(b->ballOut) << "a ball settled out of play at " << p.x << " " << p.y << " "
                                 << p.z;
    }
    // The clock counts from play only: five seconds have been stepped in all, but the two before
    // ButtonStart must not be charged to the player.
    EXPECT_EQ(control->secondsUsed, 3);
}

TEST_F(ShippedMapsTest, TheLastArenaSettlesWithItsPropsWhole) {
    MapDefinition map;
    std::string error;
    ASSERT_TRUE(MapFile::Load("maps/arena32.json", map, error)) << error;
    // Without at least one explosive and one pane the loops below would check nothing and still
    // pass.
    ASSERT_FALSE(map.explosives.empty());
    ASSERT_FALSE(map.glass.empty());
    world.SetBuildList({{"Loader", [](Scene&) {}},
                        {"Tutorial", [](Scene&) {}},
                        {"Arena", [&map](Scene& s) { BuildMapScene(s, map); }}});
    ASSERT_TRUE(world.LoadScene(2));
    Scene& s = world.scene();
    auto* control = s.FindObjectOfType<Raravedu>();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->totalEnemies, 12);
    world.StepSeconds(2);
    control->menu->ButtonStart();
    world.StepSeconds(3);
    const auto explosives = s.FindObjectsOfType<ExplosiveObject>();
    // The count is compared with the map as well, because a prop that had already been destroyed
    // would be absent from the search and escape the loop.
    EXPECT_EQ(explosives.size(), map.explosives.size());
    for (ExplosiveObject* e : explosives) {
        EXPECT_FALSE(e->exploded());
    }
    const auto panes = s.FindObjectsOfType<GlassObject>();
    EXPECT_EQ(panes.size(), map.glass.size());
    for (GlassObject* g : panes) {
        // A free chunk means the pane has begun to break. Dropping into place and resting on the
        // floor must not be enough to loosen one.
        EXPECT_EQ(g->GetComponent<Fracturable>()->freeChunkCount(), 0);
    }
    for (RaraveduBall* b : s.FindObjectsOfType<RaraveduBall>()) {
        EXPECT_FALSE(b->ballOut);
    }
    EXPECT_EQ(control->mode, Raravedu::Mode::play);
}

}  // namespace
}  // namespace rv
