#include "content/LoaderScene.h"

#include "platform/scene/GameObject.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "platform/ui/Image.h"
#include "services/LoadStart.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// The loader scene as a window shows it: the intro is waited for.
class LoaderIntro : public ::testing::Test {
protected:
    LoaderIntro() {
        SetPrefs(&prefs);
        world.SetBuildList({{"Loader",
                             [](Scene& s) {
                                 BuildLoaderScene(s);
                                 s.FindObjectOfType<LoadStart>()->waitForIntro = true;
                             }},
                            {"Map1", [](Scene&) {}}});
        world.LoadScene(0);
    }
    ~LoaderIntro() override { SetPrefs(nullptr); }

    Image* Logo(const char* name) {
        GameObject* o = world.scene().Find(name);
        return o ? o->GetComponent<Image>() : nullptr;
    }

    static EngineDef Def() {
        EngineDef def;
        def.publisherSettings = "/nonexistent/publisher.json";
        return def;
    }

    MemoryPreferenceStore prefs;
    TestWorld world{1, 1.0f / 60, Def()};
};

TEST_F(LoaderIntro, TheMarkThenTheTitlePlayThroughBeforeTheMapOpens) {
    Image* mark = Logo("Marca");
    Image* title = Logo("Titulo");
    ASSERT_TRUE(mark && title);
    world.StepSeconds(4.5f);  // the mark's 46 frames, the SDK long ready
    EXPECT_TRUE(mark->enabled());
    EXPECT_FALSE(title->enabled());
    world.StepSeconds(1.0f);  // its last frame held, then the title in its place
    EXPECT_FALSE(mark->enabled());
    EXPECT_TRUE(title->enabled());
    world.StepSeconds(3.3f);  // the title's 31 frames and most of the moment after
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 0);
    world.StepSeconds(0.5f);  // hidden, then the map
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
}

TEST_F(LoaderIntro, ATapCutsItShort) {
    world.StepSeconds(1.0f);
    ASSERT_EQ(world.scene().ActiveBuildIndex(), 0);
    world.Tap({270, 480});
    world.Step();
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
}

}  // namespace
}  // namespace rv
