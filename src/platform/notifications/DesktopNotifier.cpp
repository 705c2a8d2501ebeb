#include "platform/notifications/DesktopNotifier.h"

#include "platform/app/Application.h"
#include "platform/core/Log.h"

#include <libnotify/notify.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace rv {
namespace {

NotifyUrgency UrgencyFor(int importance) {
    if (importance <= 2) {
        return NOTIFY_URGENCY_LOW;
    }
    return importance >= 4 ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL;
}

}  // namespace

bool DesktopNotifier::SessionBusPresent() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    // systemd's user bus, which GLib finds without the variable.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime != nullptr && *runtime != '\0' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

DesktopNotifier::DesktopNotifier() = default;

DesktopNotifier::~DesktopNotifier() {
    if (initialised_) {
        notify_uninit();
    }
}

bool DesktopNotifier::Show(const ShownNotification& n) {
    if (!initialised_) {
        if (!SessionBusPresent()) {
            if (!failed_) {
                Log("<NOTIFY> No D-Bus session: reminders go to the log");
                failed_ = true;
            }
            return false;
        }
        if (!notify_init(std::string(Application::kProductName).c_str())) {
            if (!failed_) {
                LogWarning("<NOTIFY> The desktop notification service cannot be reached");
                failed_ = true;
            }
            return false;
        }
        initialised_ = true;
    }
    NotifyNotification* shown =
        notify_notification_new(n.title.c_str(), n.text.c_str(),
                                n.smallIconFile.empty() ? nullptr : n.smallIconFile.c_str());
    notify_notification_set_urgency(shown, UrgencyFor(n.importance));
    if (!n.largeIconFile.empty()) {
        notify_notification_set_hint_string(shown, "image-path", n.largeIconFile.c_str());
    }
    GError* error = nullptr;
    const bool ok = notify_notification_show(shown, &error) != FALSE;
    if (!ok) {
        LogWarning("<NOTIFY> The desktop did not show \"", n.title,
                   "\": ", error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
    }
    g_object_unref(G_OBJECT(shown));
    return ok;
}

}  // namespace rv
