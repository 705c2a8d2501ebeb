/*
 * Checks the summary made from stored analytics events: one JSON line per map, then one line of
 * totals. Lines sorts the events by name, map, end type and note, and works out a median time and
 * a best score from real finishes. The helpers build events in the shape the game sends, and the
 * expected numbers can be counted by hand from the list.
 */
#include "services/AnalyticsReport.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

AnalyticsEvent Event(std::string name, std::vector<AnalyticsParameter> p, std::string note = "") {
    AnalyticsEvent e;
    e.name = std::move(name);
    e.parameters = std::move(p);
    e.note = std::move(note);
    return e;
}

// The note "skip" turns the same event into a skipped map.
AnalyticsEvent Finish(int map, int score, int seconds, std::string note = "") {
    return Event("FinishMap", {{"Map", map}, {"Score", score}, {"Seconds", seconds}}, note);
}
// The fixed 9 seconds must stay out of the median: for map 3 it would pull the result from 65 down
// to 45.
AnalyticsEvent Fail(int map, int type) {
    return Event("FailedMap", {{"Map", map}, {"EndType", type}, {"Seconds", 9}});
}
AnalyticsEvent Start(int map) {
    return Event("StartMap", {{"Map", map}});
}

TEST(AnalyticsReport, OneLinePerMapAndATotal) {
    const std::vector<AnalyticsEvent> events = {
        Finish(1, 1000, 50),  // the tutorial: no start report
        Start(2),
        Fail(2, 1),
        Start(2),
        Fail(2, 3),
        Finish(2, 1000, 80, "skip"),
        Start(3),
        Finish(3, 700, 90),
        Start(3),
        Finish(3, 900, 30),
        Start(3),
        Fail(3, 2),
        Start(3),
        Finish(3, 800, 60),
        Start(3),
        Finish(3, 750, 70),
        Event("GameEnd", {{"Map", 3}}),
        Fail(3, 9),
        Event("Odd", {{"Other", 1}}),
    };
    // The 4 is the number of sessions, which is passed through to the total line. The four lines
    // returned are three maps and that total.
    const auto lines = AnalyticsReport::Lines(events, 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(
        lines[0].dump(),
        R"({"map":1,"starts":0,"finishes":1,"failures":0,"failedBalls":0,"failedTime":0,)"
        R"("failedKnockedOut":0,"failedOther":0,"skips":0,"medianSeconds":50,"bestScore":1000})");
    // The only FinishMap of map 2 is a skip, so it has no finishes, and its median and best score
    // are null instead of 0.
    EXPECT_EQ(lines[1]["finishes"], 0);
    EXPECT_EQ(lines[1]["skips"], 1);
    EXPECT_EQ(lines[1]["failedBalls"], 1);
    EXPECT_EQ(lines[1]["failedKnockedOut"], 1);
    EXPECT_TRUE(lines[1]["medianSeconds"].is_null());
    EXPECT_TRUE(lines[1]["bestScore"].is_null());  // a skip is no score
    EXPECT_EQ(lines[2]["starts"], 5);
    EXPECT_EQ(lines[2]["finishes"], 4);
    EXPECT_EQ(lines[2]["failures"], 2);
    EXPECT_EQ(lines[2]["failedTime"], 1);
    // End type 9 is not one of the three known reasons, but it still counts as a failure.
    EXPECT_EQ(lines[2]["failedOther"], 1);
    // With an even number of finishes the two middle times are averaged: (60 + 70) / 2 = 65.
    EXPECT_EQ(lines[2]["medianSeconds"], 65.0);  // of 30, 60, 70, 90
    EXPECT_EQ(lines[2]["bestScore"], 900);
    const auto& total = lines[3];
    EXPECT_EQ(total["total"], true);
    EXPECT_EQ(total["sessions"], 4);
    EXPECT_EQ(total["events"], static_cast<int>(events.size()));
    EXPECT_EQ(total["starts"], 7);
    EXPECT_EQ(total["finishes"], 5);
    EXPECT_EQ(total["failures"], 4);
    EXPECT_EQ(total["skips"], 1);
    EXPECT_EQ(total["gameEnds"], 1);
    // The "Odd" event has no Map parameter, so it gets no map line but is still part of the event
    // count.
    EXPECT_EQ(total["withoutMap"], 1);
}

TEST(AnalyticsReport, NoEventsGiveOnlyTheTotalLine) {
    const auto lines = AnalyticsReport::Lines({}, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["events"], 0);
    // With no finishes there is no median, so the total line has null here too.
    EXPECT_TRUE(lines[0]["medianSeconds"].is_null());
}

}  // namespace
}  // namespace rv
