/*
 * Keeps channels and scheduled notifications in SQLite tables and hands the due ones to a
 * presenter. A channel has to be registered first, since Schedule looks it up before inserting a
 * row that has no delivered time yet. AfterUpdate calls DeliverDue at intervals, which reads the
 * due rows, marks each one and then shows or logs it. The delivered time alone separates waiting
 * rows from finished ones, and nothing here deletes a finished row. Both scheduling and delivery
 * take the time from ApplicationClock, so the Application's clock decides what is due.
 */
#include "platform/notifications/LocalNotifications.h"

#include "platform/app/Application.h"
#include "platform/app/SystemClock.h"
#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/storage/SqliteTable.h"
#include "platform/time/Time.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace rv {
namespace {

constexpr std::string_view kTag = "<NOTIFY>";

// The final SELECT returns no rows but names each column, so it prepares only against a table that
// has them all. A column added to the CREATE text belongs there too.
constexpr TableLayout kChannels{
    "notification_channels",
    "CREATE TABLE notification_channels("
    " id TEXT PRIMARY KEY NOT NULL,"
    " name TEXT NOT NULL,"
    " description TEXT NOT NULL,"
    " importance INTEGER NOT NULL,"
    " bypass_dnd INTEGER NOT NULL,"
    " show_badge INTEGER NOT NULL,"
    " lights INTEGER NOT NULL,"
    " vibration INTEGER NOT NULL,"
    " lock_screen INTEGER NOT NULL) WITHOUT ROWID",
    "SELECT id, name, description, importance, bypass_dnd, show_badge, lights, vibration,"
    " lock_screen FROM notification_channels LIMIT 0",
};

// INTEGER PRIMARY KEY makes id the rowid, so an insert without an id is given one and
// last_insert_rowid() returns it. delivered_ms is the one column that may be NULL, which means not
// yet delivered.
constexpr TableLayout kNotifications{
    "notifications",
    "CREATE TABLE notifications("
    " id INTEGER PRIMARY KEY,"
    " channel TEXT NOT NULL,"
    " title TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " small_icon TEXT NOT NULL,"
    " large_icon TEXT NOT NULL,"
    " fire_ms INTEGER NOT NULL,"
    " scheduled_ms INTEGER NOT NULL,"
    " delivered_ms INTEGER)",
    "SELECT id, channel, title, body, small_icon, large_icon, fire_ms, scheduled_ms,"
    " delivered_ms FROM notifications LIMIT 0",
};

// Read fetches these columns by position, so the order here and the indexes there must change
// together. scheduled_ms is left out, which puts delivered_ms at index 7.
constexpr std::string_view kSelectNotifications =
    "SELECT id, channel, title, body, small_icon, large_icon, fire_ms, delivered_ms "
    "FROM notifications";

// The newest live service. Each instance remembers the one before it in previous_, so instances
// must be destroyed newest first.
LocalNotifications* g_current = nullptr;

// The cast drops any fraction of a millisecond: 1.2349 s after the epoch gives 1234.
std::int64_t UnixMs(UtcDateTime moment) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}

StoredNotification Read(const SqlStatement& row) {
    StoredNotification n;
    n.id = row.Int(0);
    n.channel = row.Text(1);
    n.title = row.Text(2);
    n.text = row.Text(3);
    n.smallIcon = row.Text(4);
    n.largeIcon = row.Text(5);
    n.fireUnixMs = row.Int(6);
    n.deliveredUnixMs = row.OptionalInt(7);
    return n;
}

// The picture of an icon name, or empty when it has none. Names are plain
// file names of ours; anything else has no picture.
std::string IconFile(std::string_view name) {
    // Refusing separators keeps the lookup directly inside Icons/.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." ||
        name == "..") {
        return {};
    }
    std::filesystem::path file = Assets::Path(Str("Icons/", name, ".png"));
    // With an error_code the file checks report a failure instead of throwing, so an icon that
    // cannot be read merely leaves the notification without a picture.
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        return {};
    }
    return std::filesystem::absolute(file, ec).string();
}

}  // namespace

// Looks up the Application on each call, so a reference should not be kept beyond the Application
// that owns the clock.
const Clock& ApplicationClock() {
    static const SystemClock system;
    const Application* app = Application::Current();
    return app ? app->LocalClock() : system;
}

LocalNotifications::LocalNotifications(sqlite3* db,
                                       std::unique_ptr<NotificationPresenter> presenter)
    : presenter_(std::move(presenter)), previous_(g_current) {
    // Becomes current even without a database, so callers still find a service; db_ then stays
    // null and scheduling is refused with a log line.
    g_current = this;
    if (db == nullptr) {
        Log(kTag, " No database: notifications cannot be scheduled in this run");
        return;
    }
    if (EnsureTable(db, kChannels, kTag) && EnsureTable(db, kNotifications, kTag)) {
        db_ = db;
    } else {
        LogError(kTag, " Notifications cannot be scheduled in this run");
    }
}

LocalNotifications::~LocalNotifications() {
    if (g_current == this) {
        g_current = previous_;
    }
}

LocalNotifications* LocalNotifications::Current() {
    return g_current;
}

bool LocalNotifications::RegisterChannel(const NotificationChannel& c) {
    if (db_ == nullptr) {
        LogWarning(kTag, " Channel \"", c.id, "\" not kept: no database");
        return false;
    }
    // The upsert changes an existing row in place: registering an id again with importance 4
    // instead of 3 leaves one row holding 4. Notifications refer to the channel by id, so those
    // already waiting use the new settings.
    SqlStatement upsert(db_,
                        "INSERT INTO notification_channels(id, name, description, importance,"
                        " bypass_dnd, show_badge, lights, vibration, lock_screen)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
                        " ON CONFLICT(id) DO UPDATE SET name = excluded.name,"
                        " description = excluded.description, importance = excluded.importance,"
                        " bypass_dnd = excluded.bypass_dnd, show_badge = excluded.show_badge,"
                        " lights = excluded.lights, vibration = excluded.vibration,"
                        " lock_screen = excluded.lock_screen");
    upsert.Bind(1, c.id).Bind(2, c.name).Bind(3, c.description).Bind(4, c.importance);
    upsert.Bind(5, c.bypassDnd ? 1 : 0).Bind(6, c.showBadge ? 1 : 0);
    upsert.Bind(7, c.enableLights ? 1 : 0).Bind(8, c.enableVibration ? 1 : 0);
    upsert.Bind(9, c.lockScreenVisibility);
    if (!upsert.Run()) {
        LogError(kTag, " Could not keep channel \"", c.id, "\": ", upsert.error());
        return false;
    }
    return true;
}

std::optional<NotificationChannel> LocalNotifications::Channel(std::string_view id) const {
    SqlStatement q(db_,
                   "SELECT id, name, description, importance, bypass_dnd, show_badge, lights,"
                   " vibration, lock_screen FROM notification_channels WHERE id = ?1");
    if (!q.Bind(1, id).Row()) {
        return std::nullopt;
    }
    NotificationChannel c;
    c.id = q.Text(0);
    c.name = q.Text(1);
    c.description = q.Text(2);
    c.importance = static_cast<int>(q.Int(3));
    c.bypassDnd = q.Int(4) != 0;
    c.showBadge = q.Int(5) != 0;
    c.enableLights = q.Int(6) != 0;
    c.enableVibration = q.Int(7) != 0;
    c.lockScreenVisibility = static_cast<int>(q.Int(8));
    return c;
}

std::optional<std::int64_t> LocalNotifications::Schedule(const LocalNotification& n,
                                                         std::string_view channelId) {
    if (db_ == nullptr) {
        LogWarning(kTag, " Not scheduled (no database): ", n.title, ": ", n.text);
        return std::nullopt;
    }
    // As on the phone, a notification needs a channel that exists.
    if (!Channel(channelId)) {
        LogError(kTag, " Not scheduled: no channel \"", channelId, "\"");
        return std::nullopt;
    }
    const Clock& clock = ApplicationClock();
    // delivered_ms is not listed, so it starts as NULL and DeliverDue can find the row. The fire
    // time is not checked against the present; one in the past is simply due at the next delivery.
    SqlStatement insert(db_,
                        "INSERT INTO notifications(channel, title, body, small_icon, large_icon,"
                        " fire_ms, scheduled_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, channelId).Bind(2, n.title).Bind(3, n.text).Bind(4, n.smallIcon);
    insert.Bind(5, n.largeIcon).Bind(6, UnixMs(clock.ToUtc(n.fireTime)));
    insert.Bind(7, UnixMs(clock.UtcNow()));
    if (!insert.Run()) {
        LogError(kTag, " Could not keep notification \"", n.title, "\": ", insert.error());
        return std::nullopt;
    }
    // last_insert_rowid() belongs to the connection, so no other insert on it may come between the
    // insert above and this query.
    SqlStatement id(db_, "SELECT last_insert_rowid()");
    return id.Row() ? std::optional<std::int64_t>(id.Int(0)) : std::nullopt;
}

std::vector<StoredNotification> LocalNotifications::Notifications() const {
    std::vector<StoredNotification> out;
    SqlStatement rows(db_, Str(kSelectNotifications, " ORDER BY fire_ms, id"));
    while (rows.Row()) {
        out.push_back(Read(rows));
    }
    return out;
}

// Icons and channel are resolved at the time of showing, not of scheduling. If the channel is no
// longer found, the importance stays at the default of 3.
ShownNotification LocalNotifications::Presentable(const StoredNotification& n) const {
    ShownNotification shown;
    shown.title = n.title;
    shown.text = n.text;
    shown.smallIconFile = IconFile(n.smallIcon);
    shown.largeIconFile = IconFile(n.largeIcon);
    if (std::optional<NotificationChannel> channel = Channel(n.channel)) {
        shown.importance = channel->importance;
    }
    return shown;
}

int LocalNotifications::DeliverDue() {
    if (db_ == nullptr) {
        return 0;
    }
    // One reading of the clock serves both the query and the marks, so all rows of a pass carry
    // the same delivered time. With now at 1500, rows due at 1000 and 1500 are taken and one due
    // at 2000 waits.
    const std::int64_t now = UnixMs(ApplicationClock().UtcNow());
    std::vector<StoredNotification> due;
    {
        // The rows are gathered and the query leaves scope before any update, so the loop never
        // walks a result set that it is changing.
        SqlStatement rows(
            db_, Str(kSelectNotifications,
                     " WHERE delivered_ms IS NULL AND fire_ms <= ?1 ORDER BY fire_ms, id"));
        rows.Bind(1, now);
        while (rows.Row()) {
            due.push_back(Read(rows));
        }
    }
    int delivered = 0;
    for (const StoredNotification& n : due) {
        // Marked first: a kill or a failed show never brings it back, and
        // only the run whose write changed the row shows it.
        SqlStatement mark(
            db_,
            "UPDATE notifications SET delivered_ms = ?1 WHERE id = ?2 AND delivered_ms IS NULL");
        if (!mark.Bind(1, now).Bind(2, n.id).Run()) {
            LogError(kTag, " Could not mark notification ", n.id, " delivered: ", mark.error());
            continue;
        }
        // The update succeeds even when it matches nothing. If another run has set delivered_ms
        // since the query, the IS NULL test fails, 0 rows change and this run must not show the
        // notification.
        if (ChangedRows(db_) != 1) {
            continue;  // another run took it
        }
        // Counts rows marked by this pass, including those that only reach the log below.
        ++delivered;
        if (!presenter_ || !presenter_->Show(Presentable(n))) {
            Log(kTag, " Reminder (not shown on this desktop): ", n.title, ": ", n.text);
        }
    }
    return delivered;
}

void LocalNotifications::AfterUpdate() {
    if (Time::UnscaledNow() < nextCheck_) {
        return;
    }
    // The next check is set from the present time, not from the missed one, so a long stall causes
    // one check rather than a burst. A check at 12.5 s sets 72.5; if the next frame comes at 200
    // s, it runs once and sets 260.
    nextCheck_ = Time::UnscaledNow() + kCheckEverySeconds;
    DeliverDue();
}

}  // namespace rv
