// Shows notifications through the desktop's notification service (libnotify
// over the D-Bus session bus). Without a session bus it does not try (so no
// bus is ever started on our behalf) and Show returns false, as it does when
// no notification service answers; the caller then logs the notification.
#pragma once

#include "platform/notifications/LocalNotifications.h"

#include <memory>

namespace rv {

class DesktopNotifier final : public NotificationPresenter {
public:
    DesktopNotifier();
    ~DesktopNotifier() override;
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    bool Show(const ShownNotification& notification) override;

    // True when a D-Bus session bus is there to try.
    [[nodiscard]] static bool SessionBusPresent();

private:
    struct Library;
    bool Start();

    std::unique_ptr<Library> lib_;  // loaded at the first notification
    bool initialised_ = false;
    bool failed_ = false;  // said once why nothing is shown
};

}  // namespace rv
