/*
 * Plays whole matches in the test world and checks the record kept of each one. Frames() drives
 * both sides: it steps the world one frame, then hands the scene to the recorder. The tests change
 * the game through control, menu or store, let frames pass and read recorder.current(). A match
 * that is reloaded away is handed out by TakeLeft() instead, and the next one takes its place in
 * current().
 */
#include "app/MatchRecorder.h"
#include "progress/Maps.h"
#include "progress/PrefKeys.h"

#include "../match/MatchFixture.h"

namespace rv::match_test {
namespace {

class MatchRecorderTest : public MatchTest {
protected:
    void Frames(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            world.Step();
            recorder.Observe(world.scene());
        }
    }
    MatchRecorder recorder;
};

TEST_F(MatchRecorderTest, AWonMatchIsOverOnlyOnceTheFinishedCountHasPaid) {
    Play(Scenario(1, 2));
    Frames(0.1f);
    ASSERT_TRUE(recorder.playing());
    EXPECT_EQ(recorder.current().result, "play");
    control->totalShoots = 3;
    control->DeadEnemy(nullptr);
    Frames(0.5f);
    EXPECT_EQ(recorder.current().result, "finished");
    EXPECT_FALSE(recorder.current().over) << "the count has not paid yet";
    Frames(8);
    const MatchRecord& r = recorder.current();
    ASSERT_TRUE(r.over);
    EXPECT_EQ(r.score, menu->score());
    // The time part comes from the record's own minutes and seconds, so the sum holds however long
    // the run took.
    EXPECT_EQ(r.score, RaraveduMenu::ShotsPoints(3) + 50 + 10 * 2 +
                           RaraveduMenu::TimePoints(r.minutesPlay, r.secondsPlay));
    EXPECT_EQ(r.coinsEarned, RaraveduMenu::CoinsFor(r.score));
    EXPECT_EQ(r.totalShoots, 3);
}

TEST_F(MatchRecorderTest, TheLastMapPanelIsRecordedOnlyWhenAWinBringsItUp) {
    Maps maps;
    maps.maps.resize(2);  // build index 2 is the final map
    Maps::SetShared(maps);
    Play(Scenario(1, 1));
    menu->menuLastMap->SetActive(true);  // showing, as every panel is before the screens start
    Frames(0.1f);
    EXPECT_FALSE(recorder.current().lastMapPanel);
    // Hidden again, so that a panel recorded at the end can have come only from the win.
    menu->menuLastMap->SetActive(false);
    control->DeadEnemy(nullptr);
    Frames(8);
    ASSERT_TRUE(recorder.current().over);
    EXPECT_TRUE(recorder.current().lastMapPanel);
}

TEST_F(MatchRecorderTest, AKnockOutCanBeRevivedAndALeftMapIsReportedAsItWas) {
    Play(Scenario(1, 1));
    Frames(0.1f);
    for (int i = 0; i < 3; ++i) {
        control->PlayerDamage();
        Frames(0.3f);
    }
    EXPECT_EQ(recorder.current().result, "dead");
    EXPECT_FALSE(recorder.current().over);  // a revive may still come
    control->PlayerRevive();
    Frames(0.1f);
    EXPECT_EQ(recorder.current().result, "play");
    // Marked before the reload, because the reload closes this record: it then leaves as timeout
    // instead of play.
    recorder.MarkTimeout();
    menu->ButtonReload();  // the pause panel's restart
    Frames(0.1f);
    const std::vector<MatchRecord> left = recorder.TakeLeft();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].result, "timeout");
    EXPECT_EQ(left[0].scene, 2);
    EXPECT_TRUE(recorder.playing()) << "the reloaded map is the next match";
    EXPECT_EQ(recorder.matchesStarted(), 2);
}

TEST_F(MatchRecorderTest, AStoreVisitIsNoMatchAndAMatchRecordsWhatItPlaysWith) {
    Load(Scenario(1, 1));
    Frames(0.1f);
    menu->MenuUpdates();
    store.SetInt(keys::kForce, 3);  // bought in the store
    store.SetInt(keys::kSpeed, 2);
    store.SetInt(keys::kBall, 1);
    menu->ButtonReload();  // the store's way back, before any play
    Frames(0.1f);
    EXPECT_TRUE(recorder.TakeLeft().empty());

    // The reload built the map anew, so the menu is looked up again before it is used.
    menu = world.scene().FindObjectOfType<RaraveduMenu>();
    menu->ButtonStart();
    Frames(0.1f);
    const MatchRecord& r = recorder.current();
    EXPECT_TRUE(r.played);
    // The store values were written before the reload, and the match shows them as additions to 25
    // and 9.
    EXPECT_FLOAT_EQ(r.launchSpeed, 25 + 2);
    EXPECT_FLOAT_EQ(r.walkSpeed, 9 + 0.5f);
    EXPECT_EQ(r.ballKind, 1);
}

}  // namespace
}  // namespace rv::match_test
