// The music of a map scene as the game builds it: the menu song on the intro,
// the play mix and the next track once play starts, the menu mix (and the
// same track) on the finished panel.
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "menus/RaraveduMenu.h"
#include "platform/app/Engine.h"
#include "platform/audio/AudioService.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "presentation/Musica.h"
#include "progress/Balls.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(MusicTemplate, IntroPlaysTheMenuSongAndPlayMovesToAPlayTrack) {
    MemoryPreferenceStore store;
    SetPrefs(&store);
    EngineDef def;
    def.navigation = false;
    TestWorld world(1, 1.0f / 64, def);
    std::string error;
    ASSERT_TRUE(Balls::LoadShared(error)) << error;
    MapDefinition map;
    ASSERT_TRUE(MapFile::Load("maps/arena1.json", map, error)) << error;
    world.SetBuildList({{"Loader", [](Scene&) {}},
                        {"Tutorial", [](Scene&) {}},
                        {"Arena", [&](Scene& s) { BuildMapScene(s, map); }}});
    ASSERT_TRUE(world.LoadScene(2));
    world.StepSeconds(0.5f);

    auto* musica = world.scene().FindObjectOfType<Musica>();
    auto* menu = world.scene().FindObjectOfType<RaraveduMenu>();
    ASSERT_TRUE(musica && menu && musica->som);
    AudioMixer& mixer = world.engine().audio()->system().Mixer();
    auto playing = [&] {
        return musica->som->isPlaying() && musica->som->clip ? musica->som->clip->Name() : "";
    };
    EXPECT_EQ(playing(), "music_menu");
    EXPECT_EQ(mixer.TargetSnapshot(), "Menu");

    menu->ButtonStart();
    world.StepSeconds(0.5f);
    EXPECT_EQ(playing(), "");  // the gap before the next track
    EXPECT_EQ(mixer.TargetSnapshot(), "Play");
    world.StepSeconds(0.7f);
    EXPECT_EQ(playing(), "music_play_2");  // even maps open with the second track

    menu->MenuFinished();
    world.StepSeconds(2.0f);
    EXPECT_EQ(mixer.TargetSnapshot(), "Menu");
    EXPECT_EQ(playing(), "music_play_2");
    SetPrefs(nullptr);
}

}  // namespace
}  // namespace rv
