/*
 * Records named events with integer parameters in SQLite and reads them back for reports. Each
 * service object draws one random session id, stamps it on its events, and writes a session row
 * when game analytics start. The constructor prepares both tables and sets db_ only if both are
 * usable; with db_ null, events are only logged. ReadEvents works from a database handle alone and
 * drops rows whose parameters do not parse.
 */
#include "platform/analytics/AnalyticsService.h"

#include "platform/core/Log.h"
#include "platform/storage/SqliteTable.h"
#include "platform/storage/WallClock.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <limits>
#include <random>

namespace rv {
namespace {

constexpr std::string_view kTag = "<ANALYTICS>";

// The column names here are repeated in the INSERT of CustomEvent and the SELECT of ReadEvents, so
// a change has to be made in all of them. The id is left out of the INSERT and assigned by SQLite.
constexpr TableLayout kEvents{
    "analytics_events",
    "CREATE TABLE analytics_events("
    " id INTEGER PRIMARY KEY,"
    " session TEXT NOT NULL,"
    " at_ms INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " params TEXT NOT NULL,"
    " note TEXT NOT NULL DEFAULT '')",
    "SELECT id, session, at_ms, name, params, note FROM analytics_events LIMIT 0",
};

constexpr TableLayout kSessions{
    "analytics_sessions",
    "CREATE TABLE analytics_sessions("
    " session TEXT PRIMARY KEY NOT NULL,"
    " started_ms INTEGER NOT NULL) WITHOUT ROWID",
    "SELECT session, started_ms FROM analytics_sessions LIMIT 0",
};

AnalyticsService* g_current = nullptr;

std::int64_t UnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               WallClock::Now().time_since_epoch())
        .count();
}

// Two 64-bit draws printed as 16 hexadecimal digits each give 32 characters, which with the
// terminator fit the 40-byte buffer.
std::string NewSession() {
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> draw;
    std::uint64_t high = draw(device);
    std::uint64_t low = draw(device);
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    return text;
}

// Keeps the parameters in the order given. A repeated name keeps its first position but takes the
// last value, and an empty list becomes {}.
std::string ParametersJson(const std::vector<AnalyticsParameter>& parameters) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : parameters) {
        object[p.name] = p.value;
    }
    return object.dump();
}

// False when the stored text is not an object of integers (a hand-edited or
// foreign row); such rows are left out of reports.
bool ParseParameters(const std::string& text, std::vector<AnalyticsParameter>& out) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so fails the next test.
    nlohmann::ordered_json object = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!object.is_object()) {
        return false;
    }
    for (const auto& [name, value] : object.items()) {
        if (!value.is_number_integer()) {
            return false;
        }
        const auto v = value.get<std::int64_t>();
        // Checked before narrowing to int: 3000000000 fits the 64-bit value but is refused here.
        // On failure, out may already hold earlier parameters, so the caller must discard it.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
        out.push_back({name, static_cast<int>(v)});
    }
    return true;
}

std::string Describe(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    std::string line(name);
    for (const AnalyticsParameter& p : parameters) {
        line += Str(" ", p.name, "=", p.value);
    }
    return line;
}

}  // namespace

// The newest service becomes the current one and remembers the one before it, which the destructor
// puts back, so instances nest like a stack. The database handle is borrowed and not closed here.
AnalyticsService::AnalyticsService(sqlite3* db) : session_(NewSession()), previous_(g_current) {
    g_current = this;
    if (db == nullptr) {
        Log(kTag, " No database: events are logged, not kept");
        return;
    }
    // The session table is tried only after the event table succeeds, and db_ stays null unless
    // both do, so later calls need to test nothing else.
    if (EnsureTable(db, kEvents, kTag, &movedAside_) && EnsureTable(db, kSessions, kTag)) {
        db_ = db;
    } else {
        LogError(kTag, " Events are logged, not kept, in this run");
    }
}

AnalyticsService::~AnalyticsService() {
    if (g_current == this) {
        g_current = previous_;
    }
}

AnalyticsService* AnalyticsService::Current() {
    return g_current;
}

void AnalyticsService::CustomEvent(std::string_view name,
                                   const std::vector<AnalyticsParameter>& parameters,
                                   std::string_view note) {
    // Counts every event sent, including those only logged or failing to be stored.
    ++sent_;
    if (db_ == nullptr) {
        Log(kTag, " (not kept) ", Describe(name, parameters));
        return;
    }
    SqlStatement insert(db_,
                        "INSERT INTO analytics_events(session, at_ms, name, params, note) "
                        "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.Bind(1, session_).Bind(2, UnixMs()).Bind(3, name).Bind(4, ParametersJson(parameters));
    insert.Bind(5, note);
    if (!insert.Run()) {
        LogError(kTag, " Could not keep event ", Describe(name, parameters), ": ", insert.error());
    }
}

void AnalyticsService::StartGameAnalytics() {
    if (gameAnalyticsStarted_) {
        return;
    }
    // Set before the insert, so a failed write is logged once and not tried again.
    gameAnalyticsStarted_ = true;
    Log(kTag, " Game analytics started, session ", session_);
    if (db_ == nullptr) {
        return;
    }
    SqlStatement insert(
        db_, "INSERT OR IGNORE INTO analytics_sessions(session, started_ms) VALUES (?1, ?2)");
    if (!insert.Bind(1, session_).Bind(2, UnixMs()).Run()) {
        LogError(kTag, " Could not record the session: ", insert.error());
    }
}

// Returns events in id order. A null handle or a failed query gives an empty list, with the
// session count already set to 0.
std::vector<AnalyticsEvent> AnalyticsService::ReadEvents(sqlite3* db, int* sessions) {
    std::vector<AnalyticsEvent> events;
    if (sessions != nullptr) {
        *sessions = 0;
    }
    if (db == nullptr) {
        return events;
    }
    SqlStatement rows(db,
                      "SELECT id, session, at_ms, name, params, note FROM analytics_events "
                      "ORDER BY id");
    if (!rows.ok()) {
        LogError(kTag, " Cannot read the events: ", rows.error());
        return events;
    }
    int skipped = 0;
    while (rows.Row()) {
        AnalyticsEvent e;
        e.id = rows.Int(0);
        e.session = rows.Text(1);
        e.unixMs = rows.Int(2);
        e.name = rows.Text(3);
        e.note = rows.Text(5);
        if (!ParseParameters(rows.Text(4), e.parameters)) {
            ++skipped;
            continue;
        }
        events.push_back(std::move(e));
    }
    // An error partway through ends the loop like the last row would, so it is checked afterwards;
    // the events read up to then are still returned.
    if (!rows.error().empty()) {
        LogError(kTag, " Reading the events stopped: ", rows.error());
    }
    if (skipped > 0) {
        LogWarning(kTag, " Left out ", skipped, " stored events whose parameters are unreadable");
    }
    if (sessions != nullptr) {
        // Counts rows written by StartGameAnalytics, so a session that stored events without
        // starting game analytics is not included.
        SqlStatement count(db, "SELECT count(*) FROM analytics_sessions");
        if (count.Row()) {
            *sessions = static_cast<int>(count.Int(0));
        }
    }
    return events;
}

}  // namespace rv
