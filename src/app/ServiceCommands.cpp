/*
 * Runs two command line jobs against the preference store in the data folder, printing results as
 * JSON on standard output and errors on standard error. Each job applies the log level and data
 * folder from the options before it touches the store, because the store's path comes from that
 * folder. An unknown log level ends a run with 2, a store that will not open with 1.
 */
#include "app/ServiceCommands.h"

#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Log.h"
#include "platform/notifications/DesktopNotifier.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "services/AnalyticsReport.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace rv {
namespace {

void Print(const nlohmann::ordered_json& line) {
    std::printf("%s\n", line.dump().c_str());
}

// Must run before DataFolder is asked for a path. Empty options leave the current level and folder
// alone; a bad level returns before the folder is set.
bool Prepare(const RunOptions& options) {
    if (!options.logLevel.empty()) {
        LogLevel level;
        if (!log::ParseLevel(options.logLevel, level)) {
            std::fprintf(stderr, "raravedu: unknown log level '%s'\n", options.logLevel.c_str());
            return false;
        }
        log::SetLevel(level);
    }
    if (!options.dataDir.empty()) {
        DataFolder::Set(options.dataDir);
    }
    return true;
}

// Null on failure, which is already reported here, so callers only return their exit status.
std::unique_ptr<SqlitePreferenceStore> OpenStore() {
    auto store = SqlitePreferenceStore::Open(DataFolder::File(SqlitePreferenceStore::kFileName));
    if (!store) {
        std::fprintf(stderr, "raravedu: cannot open the store in %s\n",
                     DataFolder::Path().string().c_str());
    }
    return store;
}

}  // namespace

int RunAnalyticsReport(const RunOptions& options) {
    if (!Prepare(options)) {
        return 2;
    }
    std::vector<AnalyticsEvent> events;
    int sessions = 0;
    // A folder the game never ran in has nothing to report; it is not made.
    std::error_code ec;
    const auto file = DataFolder::Path() / SqlitePreferenceStore::kFileName;
    // With an error code passed, a failed lookup counts as no file instead of throwing; the report
    // is then built from no events and 0 sessions.
    if (std::filesystem::exists(file, ec)) {
        auto store = OpenStore();
        if (!store) {
            return 1;
        }
        // Makes the tables if an older store lacks them, so reading is plain.
        AnalyticsService service(store->Connection());
        events = AnalyticsService::ReadEvents(store->Connection(), &sessions);
    }
    for (const nlohmann::ordered_json& line : AnalyticsReport::Lines(events, sessions)) {
        Print(line);
    }
    std::fflush(stdout);
    return 0;
}

int RunDeliverReminders(const RunOptions& options) {
    if (!Prepare(options)) {
        return 2;
    }
    auto store = OpenStore();
    if (!store) {
        return 1;
    }
    LocalNotifications notifications(store->Connection(), std::make_unique<DesktopNotifier>());
    const int delivered = notifications.DeliverDue();
    int pending = 0;
    for (const StoredNotification& n : notifications.Notifications()) {
        // A zero delivery time counts as pending: three entries with one stamped give 2.
        pending += n.deliveredUnixMs ? 0 : 1;
    }
    Print({{"delivered", delivered}, {"pending", pending}});
    std::fflush(stdout);
    return 0;
}

}  // namespace rv
