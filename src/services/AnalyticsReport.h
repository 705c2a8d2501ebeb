// The per-map funnel read from the stored level reports: one JSON line per
// map (starts, finishes, failures by end type, skips, the median seconds and
// best score of its finishes) and a total line. A skip is a completion noted
// "skip" by the reporter; it is not counted among the finishes.
#pragma once

#include "platform/analytics/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace rv {

class AnalyticsReport {
public:
    AnalyticsReport() = delete;

    // Lines in map order, the total last. `sessions` is the number of
    // recorded sessions, for the total line.
    [[nodiscard]] static std::vector<nlohmann::ordered_json> Lines(
        const std::vector<AnalyticsEvent>& events, int sessions);
};

}  // namespace rv
