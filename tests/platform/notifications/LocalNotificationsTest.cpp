/*
 * Checks that reminders are stored in SQLite, shown once when due, and survive restarts, refusals
 * and a damaged table. The fixture puts a database in a temporary folder, sets a manual clock in
 * the application, and gives each service a fake presenter that writes to one shared list. Tests
 * register a channel, schedule against the clock, advance it, and call DeliverDue. Two tests use
 * the real desktop notifier instead, with the session bus variables changed for the duration and
 * then restored.
 */
#include "platform/notifications/LocalNotifications.h"

#include "../storage/TempFolder.h"
#include "platform/app/Application.h"
#include "platform/app/ManualClock.h"
#include "platform/core/Log.h"
#include "platform/notifications/DesktopNotifier.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/storage/SqliteTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rv {
namespace {

using namespace std::chrono_literals;

// Remembers what it was asked to show; can refuse, as a desktop without a
// notification service does.
class FakePresenter final : public NotificationPresenter {
public:
    // The list belongs to the caller and must outlive the presenter. This lets a test read what
    // was shown after the service that owns the presenter is gone.
    explicit FakePresenter(std::vector<ShownNotification>& shown, bool works = true)
        : shown_(shown), works_(works) {}
    bool Show(const ShownNotification& n) override {
        // Recorded even when the presenter refuses, so the list counts attempts, not successes.
        shown_.push_back(n);
        return works_;
    }

private:
    std::vector<ShownNotification>& shown_;
    bool works_;
};

class LocalNotificationsTest : public ::testing::Test {
protected:
    LocalNotificationsTest() {
        auto manual = std::make_unique<ManualClock>(UtcDateTime{}, -3h);
        // Starts each test at local midnight on 1 March 2026, so results do not depend on the real
        // time.
        manual->SetLocal(LocalDateTime{
            std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}.time_since_epoch()});
        // The pointer is taken before ownership moves to the application; it stays usable for as
        // long as the application keeps this clock.
        clock = manual.get();
        app.SetClock(std::move(manual));
    }
    // Each call makes a new service on the store's current connection. Reopening the store and
    // calling this again therefore stands for a restart, with only the database carried over.
    std::unique_ptr<LocalNotifications> Service(bool works = true) {
        return std::make_unique<LocalNotifications>(store->Connection(),
                                                    std::make_unique<FakePresenter>(shown, works));
    }
    LocalNotification Reminder(const char* text, Ticks ahead) const {
        LocalNotification n;
        n.title = "Zibbora";
        n.text = text;
        n.smallIcon = "icon_small";
        n.largeIcon = "icon_large";
        // Relative to the clock at the time of the call: a negative `ahead` gives a reminder
        // already past, and zero gives one due now.
        n.fireTime = clock->Now() + ahead;
        return n;
    }
    static NotificationChannel Channel() {
        NotificationChannel c;
        c.id = "channel_id";
        c.name = "Default Channel";
        c.description = "Generic notifications";
        return c;
    }

    // Members are destroyed in reverse order, so the store closes its database before the folder
    // goes away.
    testing::TempFolder folder;
    std::unique_ptr<SqlitePreferenceStore> store = SqlitePreferenceStore::Open(folder / "prefs.db");
    Application app;
    ManualClock* clock = nullptr;
    std::vector<ShownNotification> shown;
};

TEST_F(LocalNotificationsTest, ADueReminderIsShownOnceEvenAfterARestart) {
    {
        auto service = Service();
        ASSERT_TRUE(service->RegisterChannel(Channel()));
        ASSERT_TRUE(service->Schedule(Reminder("first", 24h), "channel_id"));
        ASSERT_TRUE(service->Schedule(Reminder("second", 48h), "channel_id"));
        EXPECT_EQ(service->DeliverDue(), 0);
        // The clock now stands exactly at the first fire time, which already counts as due; the
        // second is still 24 hours off.
        clock->Advance(24h);
        EXPECT_EQ(service->DeliverDue(), 1);
        EXPECT_EQ(service->DeliverDue(), 0);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Zibbora");
    EXPECT_EQ(shown[0].text, "first");
    EXPECT_TRUE(shown[0].largeIconFile.ends_with("Icons/icon_large.png")) << shown[0].largeIconFile;
    EXPECT_TRUE(shown[0].smallIconFile.ends_with("Icons/icon_small.png"));
    // Channel() leaves importance unset, so this is the channel's default handed on to the
    // presenter.
    EXPECT_EQ(shown[0].importance, 3);

    // The next run, long after both times: the second comes once, the first never again.
    store = SqlitePreferenceStore::Open(folder / "prefs.db");
    clock->Advance(24h * 30);
    auto later = Service();
    EXPECT_EQ(later->DeliverDue(), 1);
    EXPECT_EQ(later->DeliverDue(), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "second");
    const auto all = later->Notifications();
    ASSERT_EQ(all.size(), 2u);
    // Delivery marks a row with its time and does not delete it. That mark is what keeps a
    // reminder from coming back in the next run.
    EXPECT_TRUE(all[0].deliveredUnixMs && all[1].deliveredUnixMs);
}

TEST_F(LocalNotificationsTest, TwoRunsOnOneFolderNeverBothShowAReminder) {
    auto game = Service();
    game->RegisterChannel(Channel());
    game->Schedule(Reminder("past", -1h), "channel_id");  // already due: delivered at once
    // A second connection to the same file, as another process would have. The two services share
    // nothing but the database, so the claim on a reminder has to be made there.
    auto timer = SqlitePreferenceStore::Open(folder / "prefs.db");
    LocalNotifications other(timer->Connection(), std::make_unique<FakePresenter>(shown));
    // C++ does not fix which operand runs first, so the test asks only that exactly one of the two
    // calls delivers. Both presenters write to the same list, where a double showing would make
    // the size 2.
    EXPECT_EQ(other.DeliverDue() + game->DeliverDue(), 1);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LocalNotificationsTest, TheChannelIsKeptAndAnUnknownChannelIsRefused) {
    auto service = Service();
    NotificationChannel c = Channel();
    // Differs from the default of 3, so reading 4 back shows that the given value was kept.
    c.importance = 4;
    c.lockScreenVisibility = -1;
    ASSERT_TRUE(service->RegisterChannel(c));
    const auto kept = service->Channel("channel_id");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->name, "Default Channel");
    EXPECT_EQ(kept->description, "Generic notifications");
    EXPECT_EQ(kept->importance, 4);
    EXPECT_EQ(kept->lockScreenVisibility, -1);
    EXPECT_FALSE(kept->showBadge || kept->enableLights || kept->enableVibration || kept->bypassDnd);
    // Starts listening only now, so the line found must come from the refused Schedule.
    testing::LogCapture log;
    EXPECT_FALSE(service->Schedule(Reminder("lost", 1h), "nowhere"));
    EXPECT_TRUE(log.Contains("no channel \"nowhere\""));
}

TEST_F(LocalNotificationsTest, WhatTheDesktopCannotShowGoesToTheLog) {
    auto service = Service(false);
    service->RegisterChannel(Channel());
    service->Schedule(Reminder("come back", 0h), "channel_id");
    testing::LogCapture log;
    // A refused reminder still counts as delivered, with the log line taking the place of the
    // notification.
    EXPECT_EQ(service->DeliverDue(), 1);
    EXPECT_TRUE(log.Has("<NOTIFY> Reminder (not shown on this desktop): Zibbora: come back"));
    EXPECT_EQ(service->DeliverDue(), 0);  // not retried
}

TEST_F(LocalNotificationsTest, WithoutASessionBusTheDesktopNotifierDeclinesQuietly) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because changing the environment can invalidate the pointer getenv returned. The
    // pointer itself is used later only to tell whether the variable was set.
    const std::string saved = address ? address : "";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The session bus socket is commonly looked up in this directory, so unsetting the address
    // alone would not hide a running bus. The test folder has no such socket.
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    DesktopNotifier notifier;
    EXPECT_FALSE(DesktopNotifier::SessionBusPresent());
    EXPECT_FALSE(notifier.Show({"Zibbora", "text", "", "", 3}));
    // No else is needed: if the address was not set before, it is still unset.
    if (address) {
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    }
    if (runtime) {
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST_F(LocalNotificationsTest, ABusThatDoesNotAnswerIsAFailedShowNotACrash) {
    // The notification library is opened at this first Show and its calls
    // run: the bus named cannot be reached, so nothing is shown.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = address ? address : "";
    // A well-formed address whose socket does not exist, so the failure comes from connecting and
    // not from parsing.
    const std::string nowhere = "unix:path=" + (folder.Path() / "no-bus").string();
    setenv("DBUS_SESSION_BUS_ADDRESS", nowhere.c_str(), 1);
    std::vector<std::string> warnings;
    const int id = log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warn) {
            warnings.emplace_back(line);
        }
    });
    {
        DesktopNotifier notifier;
        // An address in the environment is enough for this to be true; whether anything answers is
        // found out only by Show.
        EXPECT_TRUE(DesktopNotifier::SessionBusPresent());
        EXPECT_FALSE(notifier.Show({"Zibbora", "text", "", "", 3}));
    }
    log::RemoveListener(id);
    // Restored before the ASSERT below, because a failed ASSERT leaves the function at once and
    // would pass the bad address on to later tests.
    if (address) {
        setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("did not show \"Zibbora\""), std::string::npos) << warnings[0];
}

TEST_F(LocalNotificationsTest, ADamagedTableIsKeptAsideAndSchedulingGoesOn) {
    {
        // Lets the service create its tables and store the channel, then closes it before the
        // table is replaced.
        auto service = Service();
        service->RegisterChannel(Channel());
    }
    // Another layout under the same name, as an older build might leave.
    SqlStatement drop(store->Connection(), "DROP TABLE notifications");
    ASSERT_TRUE(drop.Run());
    SqlStatement other(store->Connection(), "CREATE TABLE notifications(x INTEGER)");
    ASSERT_TRUE(other.Run());
    auto service = Service();
    EXPECT_TRUE(service->keeping());
    // The channel is not registered again: only the notifications table was replaced, so the
    // channel from the first service must still be known.
    EXPECT_TRUE(service->Schedule(Reminder("again", 1h), "channel_id"));
    EXPECT_EQ(service->Notifications().size(), 1u);
}

}  // namespace
}  // namespace rv
