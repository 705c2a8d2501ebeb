/*
 * Folds a list of stored events into per-map counters and turns them into JSON lines. Each event
 * is assigned to a map by its "Map" parameter, and Count then picks the counter from the event's
 * name and note. The totals are summed from the finished map counters while the map lines are
 * written, so an event without a map appears only in the events and withoutMap figures of the last
 * line.
 */
#include "services/AnalyticsReport.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace rv {
namespace {

struct MapCounts {
    int starts = 0;
    int finishes = 0;
    int failedBalls = 0;
    int failedTime = 0;
    int failedKnockedOut = 0;
    int failedOther = 0;
    int skips = 0;
    int gameEnds = 0;
    std::vector<int> seconds;
    std::optional<int> bestScore;
};

// Returns the first match, so a repeated name is read once; an absent one gives an empty result
// instead of 0.
std::optional<int> Parameter(const AnalyticsEvent& e, std::string_view name) {
    for (const AnalyticsParameter& p : e.parameters) {
        if (p.name == name) {
            return p.value;
        }
    }
    return std::nullopt;
}

// Takes a copy because sorting would reorder the caller's list. {30, 10, 20} gives 20 and {10, 20}
// gives 15.0; no values give a JSON null. The even case adds as double, so two large ints cannot
// overflow.
nlohmann::ordered_json Median(std::vector<int> values) {
    if (values.empty()) {
        return nullptr;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) {
        return values[mid];
    }
    return (static_cast<double>(values[mid - 1]) + values[mid]) / 2.0;
}

void Count(MapCounts& c, const AnalyticsEvent& e) {
    if (e.name == "StartMap") {
        ++c.starts;
    } else if (e.name == "FinishMap") {
        if (e.note == "skip") {
            ++c.skips;
            // Returning here keeps a skip's seconds and score out of the median and the best
            // score.
            return;
        }
        ++c.finishes;
        if (std::optional<int> s = Parameter(e, "Seconds")) {
            c.seconds.push_back(*s);
        }
        if (std::optional<int> score = Parameter(e, "Score")) {
            // The first score is compared with itself, so a negative one is kept too; after 500, a
            // 300 changes nothing.
            c.bestScore = std::max(c.bestScore.value_or(*score), *score);
        }
    } else if (e.name == "FailedMap") {
        // A missing EndType reads as 0 and is counted under failedOther, as is any code outside 1
        // to 3.
        switch (Parameter(e, "EndType").value_or(0)) {
            case 1:
                ++c.failedBalls;
                break;
            case 2:
                ++c.failedTime;
                break;
            case 3:
                ++c.failedKnockedOut;
                break;
            default:
                ++c.failedOther;
                break;
        }
    } else if (e.name == "GameEnd") {
        ++c.gameEnds;
    }
}

int Failures(const MapCounts& c) {
    return c.failedBalls + c.failedTime + c.failedKnockedOut + c.failedOther;
}

}  // namespace

std::vector<nlohmann::ordered_json> AnalyticsReport::Lines(
    const std::vector<AnalyticsEvent>& events, int sessions) {
    // The ordered map is what puts the lines in ascending map number.
    std::map<int, MapCounts> maps;
    int unreadable = 0;
    for (const AnalyticsEvent& e : events) {
        std::optional<int> map = Parameter(e, "Map");
        if (!map) {
            ++unreadable;
            continue;
        }
        // Indexing creates the entry, so a map whose events Count does not recognise still gets a
        // line of zeros.
        Count(maps[*map], e);
    }
    std::vector<nlohmann::ordered_json> lines;
    MapCounts total;
    for (const auto& [map, c] : maps) {
        lines.push_back({
            {"map", map},
            {"starts", c.starts},
            {"finishes", c.finishes},
            {"failures", Failures(c)},
            {"failedBalls", c.failedBalls},
            {"failedTime", c.failedTime},
            {"failedKnockedOut", c.failedKnockedOut},
            {"failedOther", c.failedOther},
            {"skips", c.skips},
            {"medianSeconds", Median(c.seconds)},
            {"bestScore", c.bestScore ? nlohmann::ordered_json(*c.bestScore) : nullptr},
        });
        total.starts += c.starts;
        total.finishes += c.finishes;
        total.failedBalls += c.failedBalls;
        total.failedTime += c.failedTime;
        total.failedKnockedOut += c.failedKnockedOut;
        total.failedOther += c.failedOther;
        total.skips += c.skips;
        total.gameEnds += c.gameEnds;
        // The total median needs all the seconds, since medians cannot be combined: {10} and {20,
        // 30, 40} have medians 10 and 30, but together give 25.
        total.seconds.insert(total.seconds.end(), c.seconds.begin(), c.seconds.end());
    }
    lines.push_back({
        {"total", true},
        {"sessions", sessions},
        {"events", static_cast<int>(events.size())},
        {"maps", static_cast<int>(maps.size())},
        {"starts", total.starts},
        {"finishes", total.finishes},
        {"failures", Failures(total)},
        {"skips", total.skips},
        {"gameEnds", total.gameEnds},
        {"medianSeconds", Median(total.seconds)},
        {"withoutMap", unreadable},
    });
    return lines;
}

}  // namespace rv
