/*
 * Runs the reminder scheduler in short-lived worlds against a real SQLite store and a clock set by
 * hand. Preferences and scheduled notifications share one database connection that outlives each
 * world, which is how the tests imitate several launches of the game. The language, if a test
 * wants one, has to be chosen before the run, since the texts are stored when the reminders are
 * scheduled.
 */
#include "services/NotificationsCentral.h"

#include "../platform/storage/TempFolder.h"
#include "platform/app/Application.h"
#include "platform/app/ManualClock.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/storage/SqlitePreferenceStore.h"
#include "platform/testing/TestWorld.h"
#include "presentation/TextManager.h"
#include "progress/GameManager.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

using namespace std::chrono_literals;

class NotificationsCentralTest : public ::testing::Test {
protected:
    NotificationsCentralTest() {
        SetPrefs(store.get());
        // The offset is not zero, so a fire time stored without the conversion from local time to
        // UTC would miss the expected value.
        auto manual = std::make_unique<ManualClock>(UtcDateTime{}, -3h);
        manual->SetLocal(
            LocalDateTime{
                std::chrono::sys_days{std::chrono::year{2026} / 12 / 25}.time_since_epoch()} +
            10h);
        // The application takes ownership on the next line; this raw pointer stays usable for as
        // long as `app` lives.
        clock = manual.get();
        app.SetClock(std::move(manual));
        TextManager::ResetForTests();
    }
    ~NotificationsCentralTest() override {
        SetPrefs(nullptr);
        TextManager::ResetForTests();
        GameManager::ResetForTests();
    }
    // One scene that holds the scheduler, as a run's first scene does.
    void Run() {
        // The world dies on return while `store` and `service` remain, so calling this again acts
        // as the next launch.
        TestWorld world;
        world.Create("Notifications")->AddComponent<NotificationsCentral>();
        world.Step();
    }
    // Adds the hours in local time first and converts afterwards, giving UTC milliseconds to
    // compare with a stored fire time.
    [[nodiscard]] std::int64_t LocalMsAhead(std::chrono::hours h) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   clock->ToUtc(clock->Now() + h).time_since_epoch())
            .count();
    }

    // Order matters here: `service` uses the connection of `store`, so it is destroyed first, and
    // the folder goes last, after the database in it.
    testing::TempFolder folder;
    std::unique_ptr<SqlitePreferenceStore> store = SqlitePreferenceStore::Open(folder / "prefs.db");
    LocalNotifications service{store->Connection(), nullptr};
    Application app;
    ManualClock* clock = nullptr;
    testing::LogCapture log;
};

TEST_F(NotificationsCentralTest, TheFirstRunSchedulesTwoLocalisedRemindersOnTheDefaultChannel) {
    TextManager::SetarIdioma("BR");
    Run();
    EXPECT_EQ(store->GetInt("Notifica1", 0), 1);
    const auto channel = service.Channel("channel_id");
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, "Default Channel");
    EXPECT_EQ(channel->description, "Generic notifications");
    EXPECT_EQ(channel->importance, 3);
    EXPECT_EQ(channel->lockScreenVisibility, 0);
    const auto all = service.Notifications();
    ASSERT_EQ(all.size(), 2u);
    // With no table loaded both sides would be the bare key and still agree, which is why the key
    // itself is ruled out below.
    EXPECT_EQ(all[0].text, TextManager::GetText("notifica1"));
    EXPECT_EQ(all[1].text, TextManager::GetText("notifica2"));
    EXPECT_NE(all[0].text, "notifica1");  // the Portuguese text, not the key
    for (const StoredNotification& n : all) {
        EXPECT_EQ(n.title, "Zibbora");
        EXPECT_EQ(n.channel, "channel_id");
        EXPECT_EQ(n.smallIcon, "icon_small");
        EXPECT_EQ(n.largeIcon, "icon_large");
        EXPECT_FALSE(n.deliveredUnixMs);
    }
    EXPECT_EQ(all[0].fireUnixMs, LocalMsAhead(24h));
    EXPECT_EQ(all[1].fireUnixMs, LocalMsAhead(48h));
    EXPECT_TRUE(log.Has("<NOTIFY> Setou notificações : " + all[0].text));
}

TEST_F(NotificationsCentralTest, LaterRunsScheduleNothingEvenIfNothingWasDelivered) {
    Run();
    Run();
    // Three days is past both fire times, 24 and 48 hours after the first run.
    clock->Advance(24h * 3);
    Run();
    EXPECT_EQ(service.Notifications().size(), 2u);
    EXPECT_TRUE(log.Has("<NOTIFY> Already done!"));
}

TEST_F(NotificationsCentralTest, WithoutATableTheKeysAreTheTexts) {
    Run();
    const auto all = service.Notifications();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, "notifica1");
    EXPECT_EQ(all[1].text, "notifica2");
}

}  // namespace
}  // namespace rv
