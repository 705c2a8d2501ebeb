// The level reports the match and its screens send, end to end: the stored
// events with their parameters in order, the log lines and the publisher's
// level notifications.
#include "services/AnalyticsCentral.h"

#include "../match/MatchFixture.h"
#include "../platform/storage/TempFolder.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/publisher/PublisherSdk.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "progress/Maps.h"

namespace rv::match_test {
namespace {

using Params = std::vector<AnalyticsParameter>;

// Runs a real match world with a reporter, an event database and a publisher, so that one game
// action can be followed to each place it is reported.
class AnalyticsCentralTest : public MatchTest {
protected:
    AnalyticsCentralTest() {
        world.loop().AddService(&sdk);
        // A reporter from an earlier scene, as the loader leaves one.
        reporter = world.Create("Analytics")->AddComponent<AnalyticsCentral>();
        world.Step();
    }
    ~AnalyticsCentralTest() override {
        // The world belongs to the base class and outlives the members declared here. Its objects
        // and its link to the publisher have to go first, or the loop would keep a pointer to a
        // destroyed service.
        world.scene().Clear();
        world.loop().RemoveService(&sdk);
    }
    // Reads the events back from the database, so the tests see what was stored and not what was
    // merely sent.
    [[nodiscard]] std::vector<AnalyticsEvent> Events() const {
        return AnalyticsService::ReadEvents(db->Connection());
    }
    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const AnalyticsEvent& e : Events()) {
            names.push_back(e.name);
        }
        return names;
    }

    // The order of these members matters: the database file lies in the folder and the service
    // uses the database connection. Destruction runs in reverse, so each is gone before what it
    // depends on.
    testing::TempFolder folder;
    std::unique_ptr<SqlitePreferenceStore> db = SqlitePreferenceStore::Open(folder / "prefs.db");
    AnalyticsService service{db->Connection()};
    PublisherSdk sdk{"/nonexistent/publisher.json"};
    AnalyticsCentral* reporter = nullptr;
    testing::LogCapture log;
};

TEST_F(AnalyticsCentralTest, StartingAMapIsReportedByTheReporterThatSurvivedTheLoad) {
    EXPECT_TRUE(service.gameAnalyticsStarted());
    Play(Scenario(1, 1));
    // Both the match and the menu must find the existing reporter. The single StartMap event below
    // shows that the start was not reported twice.
    EXPECT_EQ(control->analyticsCentral.Get(), reporter);
    EXPECT_EQ(menu->analyticsCentral.Get(), reporter);
    const auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "StartMap");
    EXPECT_EQ(events[0].parameters, (Params{{"Map", 2}}));
    EXPECT_EQ(events[0].session, service.session());
    EXPECT_TRUE(log.Has("<ANALY> StartMap: 2"));
    ASSERT_EQ(sdk.reports().size(), 1u);
    EXPECT_EQ(sdk.reports()[0].kind, LevelReport::Kind::Started);
    EXPECT_EQ(sdk.reports()[0].map, 2);
}

TEST_F(AnalyticsCentralTest, AWinOnTheLastMapReportsTheFinishThenTheEndOfTheGame) {
    Maps maps;
    // With two maps in the shared list, map 2 is the last one, which is what brings on the GameEnd
    // event.
    maps.maps.resize(2);
    Maps::SetShared(maps);
    Play(Scenario(1, 5));
    control->secondsUsed = 42;
    control->DeadEnemy(enemies[0]->gameObject());  // 500 + 50 + 50 + 360 = 960
    // Gives the win sequence time to run, since the finish and the end of the game are reported
    // during it.
    Seconds(6);
    EXPECT_EQ(Names(), (std::vector<std::string>{"StartMap", "FinishMap", "GameEnd"}));
    const auto events = Events();
    EXPECT_EQ(events[1].parameters, (Params{{"Map", 2}, {"Score", 960}, {"Seconds", 42}}));
    EXPECT_EQ(events[1].note, "");
    EXPECT_EQ(events[2].parameters, (Params{{"Map", 2}}));
    EXPECT_TRUE(log.Has("<ANALY> FinishMap: 2 Score: 960"));
    EXPECT_TRUE(log.Has("<ANALY> GameEnd: 2"));
    // The publisher gets the start and the completion only; GameEnd goes to the analytics store
    // alone.
    ASSERT_EQ(sdk.reports().size(), 2u);
    EXPECT_EQ(sdk.reports()[1].kind, LevelReport::Kind::Completed);
}

TEST_F(AnalyticsCentralTest, EachLoseReasonIsAFailureWithItsEndType) {
    Play(Scenario(1, 1));
    control->secondsUsed = 17;
    for (int type : {1, 2, 3}) {
        menu->MenuLose(type);
        Seconds(0.1f);
    }
    const auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    // Event 0 is the StartMap, so the failure with end type 1, 2 or 3 sits at the index of the
    // same number.
    for (int type : {1, 2, 3}) {
        EXPECT_EQ(events[type].name, "FailedMap");
        EXPECT_EQ(events[type].parameters,
                  (Params{{"Map", 2}, {"EndType", type}, {"Seconds", 17}}));
    }
    EXPECT_TRUE(log.Has("<ANALY> FailedMap: 2 EndType: 3"));
    EXPECT_EQ(sdk.reports().back().kind, LevelReport::Kind::Failed);
}

TEST_F(AnalyticsCentralTest, ASkippedMapIsACompletionWithScore1000NotedAsASkip) {
    Play(Scenario(1, 1));
    control->mode = Raravedu::Mode::dead;
    menu->MenuLose(3);
    Seconds(0.1f);
    menu->RewardSkipLevel();
    const auto events = Events();
    // The three events are the start, the failure and the skip. A skip is stored as a FinishMap,
    // so only its note separates it from a real win, and the publisher sees an ordinary
    // completion.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].name, "FinishMap");
    EXPECT_EQ(events[2].parameters[1], (AnalyticsParameter{"Score", 1000}));
    EXPECT_EQ(events[2].note, "skip");
    EXPECT_EQ(sdk.reports().back().kind, LevelReport::Kind::Completed);
    for (const AnalyticsEvent& e : events) {
        EXPECT_NE(e.name, "SkipMap");
    }
}

TEST_F(AnalyticsCentralTest, WithoutAReporterNothingIsSent) {
    world.scene().Destroy(reporter->gameObject());
    // The step runs before the match is built, so the match finds no reporter to use.
    world.Step();
    Play(Scenario(1, 1));
    menu->MenuLose(1);
    Seconds(0.2f);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(sdk.reports().empty());
}

}  // namespace
}  // namespace rv::match_test
