// The runs that only read or tend the data folder and exit, with no scene:
//   --analytics-report   the level funnel of every stored report, as JSON
//                        lines (one per map, then a total line)
//   --deliver-reminders  shows the reminders that are due (for a user timer)
//                        and prints {"delivered": N, "pending": M}
// Both honour --data-dir. Exit status 0, or 1 when the store cannot be opened.
#pragma once

#include "app/CommandLine.h"

namespace rv {

int RunAnalyticsReport(const RunOptions& options);
int RunDeliverReminders(const RunOptions& options);

}  // namespace rv
