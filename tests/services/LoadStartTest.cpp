/*
 * Drives the LoadStart component through small fake builds, then checks the publisher SDK by
 * itself. In the fixture the loader sits at build index 0 and empty maps follow it, so a stored
 * map number is also a build index. The component picks up the preferences, the SDK and the build
 * list from state set up beforehand, and the tests judge it by the active build index and the
 * captured log lines. Frames have to be stepped, because both the SDK's readiness and the scene
 * change come with the loop.
 */
#include "services/LoadStart.h"

#include "platform/core/Log.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/storage/MemoryPreferenceStore.h"
#include "platform/testing/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rv {
namespace {

class Loader : public ::testing::Test {
protected:
    Loader() {
        SetPrefs(&prefs);
        world.loop().AddService(&sdk);
        std::vector<SceneDefinition> build = {
            {"Loader", [](Scene& s) { s.CreateObject("Loader")->AddComponent<LoadStart>(); }}};
        for (int i = 1; i <= 3; ++i) {
            build.push_back({"Map" + std::to_string(i), [](Scene&) {}});
        }
        world.SetBuildList(build);
        listener =
            log::AddListener([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // The listener writes into `lines`, so it goes before the members are destroyed, and the
    // global preferences pointer is cleared before `prefs` dies.
    ~Loader() override {
        log::RemoveListener(listener);
        SetPrefs(nullptr);
    }
    // Three frames cover the whole wait: the SDK turns ready in the first and the requested map is
    // active after the second.
    int RunLoader() {
        world.LoadScene(0);
        world.Step(3);
        return world.scene().ActiveBuildIndex();
    }

    MemoryPreferenceStore prefs;
    // A path with no file behind it, so no settings on the machine can influence a test. Declared
    // before `world`, so it outlives the loop that was given its address.
    PublisherSdk sdk{"/nonexistent/publisher.json"};
    TestWorld world;
    std::vector<std::string> lines;
    int listener = 0;
};

TEST_F(Loader, FirstLaunchOpensTheTutorial) {
    EXPECT_EQ(RunLoader(), 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<START> Load last map: 1"), lines.end());
}

TEST_F(Loader, OpensTheStoredMapAndFallsBackWhenItIsNotInTheBuild) {
    // The build has indices 0 to 3: 3 is opened as stored, while 9 lies past the end and falls
    // back to map 1.
    prefs.SetInt("LastMap", 3);
    EXPECT_EQ(RunLoader(), 3);
    prefs.SetInt("LastMap", 9);
    EXPECT_EQ(RunLoader(), 1);
    prefs.SetInt("LastMap", 0);  // the loader itself is no map
    EXPECT_EQ(RunLoader(), 1);
}

TEST_F(Loader, WaitsForTheSdkToBeReady) {
    world.LoadScene(0);
    EXPECT_FALSE(sdk.ready());  // never ready inside Initialize
    world.Step();
    EXPECT_TRUE(sdk.ready());
    world.Step();  // the load asked for in that frame has happened
    EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
}

TEST_F(Loader, WithAnIntroOpensTheMapOnceBothTheSdkAndTheIntroAreDone) {
    world.SetBuildList({{"Loader",
                         [](Scene& s) {
                             s.CreateObject("Loader")->AddComponent<LoadStart>()->waitForIntro =
                                 true;
                         }},
                        {"Map1", [](Scene&) {}}});
    for (const bool introFirst : {false, true}) {
        SCOPED_TRACE(introFirst ? "intro ends first" : "sdk ready first");
        world.LoadScene(0);
        auto* loader = world.scene().FindObjectOfType<LoadStart>();
        ASSERT_NE(loader, nullptr);
        if (introFirst) {
            loader->IntroDone();
        }
        world.Step(5);
        if (!introFirst) {
            EXPECT_TRUE(sdk.ready());
            EXPECT_EQ(world.scene().ActiveBuildIndex(), 0);  // still showing the intro
            loader->IntroDone();
            loader->IntroDone();  // a second end opens nothing more
            world.Step();
        }
        EXPECT_EQ(world.scene().ActiveBuildIndex(), 1);
        // The log tells one load from two, which the active index cannot: loading map 1 twice
        // would also end at index 1. Clearing the lines afterwards keeps the count per pass.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "<START> Load last map: 1"), 1);
        lines.clear();
    }
}

TEST(PublisherSdk, ServesRemoteIntegersFromItsSettingsAndRecordsReports) {
    const auto file = std::filesystem::temp_directory_path() / "rv-publisher-test.json";
    {
        // The inner block closes the stream, so the text is on disk before the SDK reads it.
        std::ofstream out(file);
        out << R"({"remote": {"InterstitialsTimer": 45, "Bad": "x", "Huge": 99999999999}})";
    }
    PublisherSdk sdk(file);
    EXPECT_EQ(sdk.GetRemoteInt("InterstitialsTimer", 20), 45);
    // The fallback answers for an absent key, for a string value, and for 99999999999, which does
    // not fit a 32-bit int.
    EXPECT_EQ(sdk.GetRemoteInt("InterstitialsLevels", 1), 1);
    EXPECT_EQ(sdk.GetRemoteInt("Bad", 7), 7);
    EXPECT_EQ(sdk.GetRemoteInt("Huge", 7), 7);
    int done = 0;
    sdk.NotifyLevelStarted(2, [&] { ++done; });
    sdk.NotifyLevelFailed(2, [&] { ++done; });
    ASSERT_EQ(sdk.reports().size(), 2u);
    EXPECT_EQ(sdk.reports()[1].kind, LevelReport::Kind::Failed);
    // Nothing is stepped or flushed in between, so both callbacks have run by the time the notify
    // calls return.
    EXPECT_EQ(done, 2);

    std::ofstream(file) << "not json";
    PublisherSdk broken(file);
    EXPECT_EQ(broken.GetRemoteInt("InterstitialsTimer", 20), 20);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace rv
