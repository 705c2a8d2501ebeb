// The engine's analytics service: named custom events with integer
// parameters, kept in order. With a database every event is appended to the
// "analytics_events" table of the preference store's file (name, parameters
// as a JSON object in the order given, wall time, session) as one committed
// transaction before the call returns, so a kill loses no event that was
// sent. Without one, events are only logged.
//
// Also the game-analytics service, which is only started: its start records
// the session (once; later starts change nothing).
//
// One instance per run, main thread only; the database must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace rv {

struct AnalyticsParameter {
    std::string name;
    int value = 0;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

struct AnalyticsEvent {
    std::int64_t id = 0;
    std::string session;
    std::int64_t unixMs = 0;  // wall time it was sent
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    std::string note;  // the sender's own remark, not part of the event
};

class AnalyticsService {
public:
    // `db` is the preference store's connection, or null for a log-only service.
    explicit AnalyticsService(sqlite3* db);
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // The run's service; null when the run has none.
    [[nodiscard]] static AnalyticsService* Current();

    // Sends one event. `note` is kept beside it in our own table only (a
    // real analytics back-end receives name and parameters).
    void CustomEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters,
                     std::string_view note = {});
    // Starts the game-analytics service; repeated starts are harmless.
    void StartGameAnalytics();
    [[nodiscard]] bool gameAnalyticsStarted() const { return gameAnalyticsStarted_; }

    [[nodiscard]] const std::string& session() const { return session_; }
    // Events this run sent (also when nothing is stored).
    [[nodiscard]] int sentThisRun() const { return sent_; }
    // The stored table could not be used and was kept aside under this name.
    [[nodiscard]] const std::string& movedAside() const { return movedAside_; }

    // Every stored event, oldest first; `sessions` receives the number of
    // recorded sessions. Reads what any run has written into `db`.
    [[nodiscard]] static std::vector<AnalyticsEvent> ReadEvents(sqlite3* db,
                                                                int* sessions = nullptr);

private:
    sqlite3* db_ = nullptr;  // null when the tables could not be made
    std::string session_;
    std::string movedAside_;
    int sent_ = 0;
    bool gameAnalyticsStarted_ = false;
    AnalyticsService* previous_ = nullptr;
};

}  // namespace rv
