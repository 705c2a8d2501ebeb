/*
 * Checks the two screenshot keys: F12 saves the screen and K saves a large picture, each with a
 * stored counter that numbers its files. The fixture points the preferences, data folder and
 * working folder at test-owned ones and collects the log lines about shots. The first two tests
 * run without a GPU and look at counters and messages. The last one opens a hidden window and
 * reads the written images back, so it needs a display.
 */
#include "presentation/SuperShot.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/render/DemoScene.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "progress/PrefKeys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rv {
namespace {

namespace fs = std::filesystem;

// A fresh store and a scratch folder that is both the data folder and the
// working folder for the test's length.
class SuperShotTest : public ::testing::Test {
protected:
    // The seed and the test name go into the folder name, so tests of this fixture do not share
    // files.
    SuperShotTest()
        : folder(fs::temp_directory_path() /
                 ("supershot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          app(Settings(folder)) {
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        SetPrefs(&store);
        // The listener captures this and fills lines, so the destructor has to remove it before
        // the members go away.
        logId = log::AddListener([this](LogLevel, std::string_view line) {
            if (line.find("SHOT ::") != std::string_view::npos) {
                lines.emplace_back(line);
            }
        });
    }
    ~SuperShotTest() override {
        log::RemoveListener(logId);
        SetPrefs(nullptr);
        // Leaves the scratch folder before deleting it, since the process should not stay in a
        // folder that is being removed.
        fs::current_path(previous);
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Static because it runs in the initialiser list, before the fixture is fully built.
    static ApplicationSettings Settings(const fs::path& folder) {
        ApplicationSettings s;
        s.dataFolder = folder;
        return s;
    }
    [[nodiscard]] bool Said(const std::string& text) const {
        for (const std::string& l : lines) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Has to stay declared before app: members are initialised in declaration order, and app is
    // built from this path.
    fs::path folder;
    fs::path previous;
    Application app;
    MemoryPreferenceStore store;
    std::vector<std::string> lines;
    int logId = 0;
};

// A headless renderer: asked for a capture, it has no picture to give.
EngineDef Headless() {
    EngineDef def = EngineDef::Bare();
    def.render = true;
    return def;
}

TEST_F(SuperShotTest, CountersStartAtTwoOnAFreshStoreAndAreIndependent) {
    TestWorld world(1, 1.0f / 60, Headless());
    auto* shot = world.Create("Shots")->AddComponent<SuperShot>();
    world.Step();
    world.Key(Key::F12);
    world.Step();
    EXPECT_EQ(shot->shot_num, 2);
    EXPECT_EQ(store.GetInt(keys::kShootNum, 0), 2);
    // The fallback of 0 comes back, so F12 wrote nothing under the other counter's key.
    EXPECT_EQ(store.GetInt(keys::kSuperShootNum, 0), 0);  // untouched
    EXPECT_TRUE(Said("SCREENSHOT :: screenshot to: Shot2.png"));

    // A second F12 moves its counter from 2 to 3, while the first K starts its own at 2.
    world.Key(Key::F12);
    world.Step();
    Input::QueueKey(KeyFromName("k"), true);
    world.Step();
    Input::QueueKey(KeyFromName("k"), false);
    world.Step();
    EXPECT_EQ(shot->shot_num, 3);
    EXPECT_EQ(shot->super_shot_num, 2);
    EXPECT_EQ(store.GetInt(keys::kSuperShootNum, 0), 2);
}

TEST_F(SuperShotTest, BothKeysInOneFrameTakeOneOfEachAndTheCountersCarryOn) {
    // Stored before the component's first frame, so that it picks these up: 7 leads to Shot8 and
    // 40 to Supershot41.
    store.SetInt(keys::kShootNum, 7);  // an earlier run's numbers
    store.SetInt(keys::kSuperShootNum, 40);
    TestWorld world(1, 1.0f / 60, Headless());
    GameObject* eye = world.Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<Camera>();
    auto* shot = world.Create("Shots")->AddComponent<SuperShot>();
    world.Step();
    // Both presses are queued before one step, so the component sees them in the same frame.
    Input::QueueKey(Key::F12, true);
    Input::QueueKey(KeyFromName("k"), true);
    world.Step();
    Input::QueueKey(Key::F12, false);
    Input::QueueKey(KeyFromName("k"), false);
    world.Step(3);
    EXPECT_EQ(shot->shot_num, 8);
    EXPECT_EQ(shot->super_shot_num, 41);
    EXPECT_EQ(store.GetInt(keys::kShootNum, 0), 8);
    EXPECT_EQ(store.GetInt(keys::kSuperShootNum, 0), 41);
    EXPECT_TRUE(Said("SCREENSHOT :: screenshot to: Shot8.png"));
    // Without a GPU nothing can be drawn: said so, and no file left behind.
    EXPECT_TRUE(Said("SUPERSHOT :: the camera could not draw 'Supershot41.png'"));
    EXPECT_FALSE(fs::exists(folder / "Supershot41.png"));
}

bool HasDisplay() {
    // An empty DISPLAY counts as none, just like an unset one.
    const char* d = std::getenv("DISPLAY");
    return d != nullptr && *d != '\0';
}

// Under a display (tests/cli/screenshot.sh runs these under xvfb-run).
TEST_F(SuperShotTest, OnScreenThePicturesAreWrittenAtTheirSizesWhateverTheWindow) {
    if (!HasDisplay()) {
        GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
    }
    Window window;
    WindowOptions options;
    options.width = 90;
    options.height = 160;
    options.hidden = true;
    ASSERT_TRUE(window.Open(options)) << window.error();
    TestWorld world(1, 1.0f / 60, EngineDef::Bare());
    RenderSystem render(&window);
    ASSERT_TRUE(render.hasGpu());
    world.loop().AddService(&render);
    // The component is added inside the scene's builder, so it belongs to the scene that LoadScene
    // brings up.
    world.SetBuildList({{"demo", [](Scene& s) {
                             BuildDemoScene(s);
                             s.CreateObject("Shots")->AddComponent<SuperShot>();
                         }}});
    ASSERT_TRUE(world.LoadScene(0));
    world.Step(2);
    Input::QueueKey(Key::F12, true);
    Input::QueueKey(KeyFromName("k"), true);
    world.Step();
    Input::QueueKey(Key::F12, false);
    Input::QueueKey(KeyFromName("k"), false);
    world.Step(2);

    PixelImage big;
    // The store is fresh, so both files carry number 2. The large picture is 4096 by 2048 although
    // the window is only 90 by 160, and it goes directly into the folder.
    ASSERT_TRUE(LoadImageFile((folder / "Supershot2.png").string(), big));
    EXPECT_EQ(big.width, 4096);
    EXPECT_EQ(big.height, 2048);
    EXPECT_EQ(big.channels, 3);
    PixelImage screen;
    ASSERT_TRUE(LoadImageFile((folder / "Screenshots" / "Shot2.png").string(), screen));
    // The plain shot follows the window's drawable size, which can differ from the size asked for.
    EXPECT_EQ(screen.width, window.drawableWidth());
    EXPECT_EQ(screen.height, window.drawableHeight());
    // The loop holds a pointer to render, which is destroyed before world because it was declared
    // later; it has to be taken out first.
    world.loop().RemoveService(&render);
}

}  // namespace
}  // namespace rv
