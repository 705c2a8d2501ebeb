/*
 * Builds map scenes and runs CheckMapScene on them, once with a full arena and once with the
 * player left out. The fixture gives each test a fixed screen size, its own preferences and a
 * reset GameManager.
 */
#include "content/MapScene.h"

#include "camera/CameraControl.h"
#include "content/MapFile.h"
#include "match/Raravedu.h"
#include "menus/RaraveduMenu.h"
#include "platform/core/Ensure.h"
#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "progress/Balls.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {
namespace {

class MapSceneCheck : public ::testing::Test {
protected:
    MapSceneCheck() {
        Screen::Set(540, 960);
        SetPrefs(&store);
        GameManager::ResetForTests();
    }
    ~MapSceneCheck() override {
        // Objects go while the preferences are still installed; the pointer is cleared before
        // store is destroyed.
        world.scene().Clear();
        SetPrefs(nullptr);
    }
    MemoryPreferenceStore store;
    TestWorld world;
};

TEST_F(MapSceneCheck, TheFirstArenaIsWhole) {
    std::string error;
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    MapDefinition map;
    ASSERT_TRUE(MapFile::Load("maps/arena1.json", map, error)) << error;
    world.Build([&](Scene& scene) { BuildMapScene(scene, map); });
    EXPECT_TRUE(CheckMapScene(world.scene()));
}

// Everything a map scene needs but its player.
void BuildWithoutPlayer(Scene& scene) {
    scene.CreateObject("Match")->AddComponent<Raravedu>();
    scene.CreateObject("Menu")->AddComponent<RaraveduMenu>();
    scene.CreateObject("Rig")->AddComponent<CameraControl>();
}

TEST_F(MapSceneCheck, AMissingPlayerIsAWiringFault) {
    world.Build(BuildWithoutPlayer);
    // Where a failed ensure aborts, the call runs in a death test's child process, and nothing
    // after it applies.
    if (EnsureAborts()) {
        EXPECT_DEATH(CheckMapScene(world.scene()), "a map scene has 0 players");
        return;
    }
    // Release builds say so once and carry on.
    int lines = 0;
    const int id = log::AddListener([&lines](LogLevel, std::string_view line) {
        lines += line.find("a map scene has 0 players") != std::string_view::npos ? 1 : 0;
    });
    // Checked twice on purpose: both calls must return false, yet the listener may count only one
    // line.
    EXPECT_FALSE(CheckMapScene(world.scene()));
    EXPECT_FALSE(CheckMapScene(world.scene()));
    log::RemoveListener(id);
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace rv
