// The local-notification service: channels and notifications scheduled at a
// time, kept in the preference store's database ("notification_channels",
// "notifications"), so they outlive the run that scheduled them. A due
// notification is shown once: it is marked delivered in a committed write
// before it is shown, and only the run whose write marked it shows it (the
// game and a --deliver-reminders run can never both show one). A fire time
// already past when it is first seen is delivered once, at once.
//
// Delivery happens when asked (DeliverDue) and, as an engine service, on the
// first frame and then every minute of real time. Shown through a presenter
// (the desktop's notification service); when it cannot show one, the
// notification is written to the log instead.
//
// Times: fire times are local date-times of the application's clock, stored
// as UTC milliseconds. Main thread only; the database must outlive it.
#pragma once

#include "platform/app/Clock.h"
#include "platform/scene/FrameLoop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace rv {

// Importance: none 0, low 2, default 3, high 4. Lock-screen visibility:
// secret -1, private 0, public 1.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
    bool bypassDnd = false;
    bool showBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    int lockScreenVisibility = 0;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;  // icon names: assets/Icons/<name>.png
    std::string largeIcon;
    LocalDateTime fireTime{};
};

struct StoredNotification {
    std::int64_t id = 0;
    std::string channel;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::int64_t fireUnixMs = 0;
    std::optional<std::int64_t> deliveredUnixMs;
};

// What a presenter is given: texts and icon files (absolute paths, empty
// when the icon has no picture).
struct ShownNotification {
    std::string title;
    std::string text;
    std::string smallIconFile;
    std::string largeIconFile;
    int importance = 3;
};

class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // True when the notification reached the user.
    virtual bool Show(const ShownNotification& notification) = 0;
};

class LocalNotifications final : public EngineService {
public:
    static constexpr double kCheckEverySeconds = 60;

    // `db` is the preference store's connection (null: nothing is kept);
    // `presenter` shows due notifications (null: they are logged).
    LocalNotifications(sqlite3* db, std::unique_ptr<NotificationPresenter> presenter);
    ~LocalNotifications() override;
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    // The run's service; null when the run has none.
    [[nodiscard]] static LocalNotifications* Current();

    // Registers or updates a channel. False, logged, when it cannot be kept.
    bool RegisterChannel(const NotificationChannel& channel);
    // Schedules on a registered channel; the new notification's id, or none
    // (logged) for an unknown channel or when it cannot be kept.
    std::optional<std::int64_t> Schedule(const LocalNotification& notification,
                                         std::string_view channelId);
    // Shows every undelivered notification whose time has come; how many.
    int DeliverDue();

    [[nodiscard]] std::vector<StoredNotification> Notifications() const;
    [[nodiscard]] std::optional<NotificationChannel> Channel(std::string_view id) const;
    [[nodiscard]] bool keeping() const { return db_ != nullptr; }

    void AfterUpdate() override;

private:
    [[nodiscard]] ShownNotification Presentable(const StoredNotification& n) const;

    sqlite3* db_ = nullptr;  // null when the tables could not be made
    std::unique_ptr<NotificationPresenter> presenter_;
    double nextCheck_ = 0;
    LocalNotifications* previous_ = nullptr;
};

// The local clock of the run's Application, or the system clock without one.
[[nodiscard]] const Clock& ApplicationClock();

}  // namespace rv
