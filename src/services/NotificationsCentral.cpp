/*
 * Books two local notifications in a single pass through Start, both built by the same helper and
 * sent on the channel registered just before them. The stored preference gates the pass, so a
 * later start returns before any text is looked up. With no notification service the flag is still
 * set and nothing is scheduled.
 */
#include "services/NotificationsCentral.h"

#include "platform/core/Log.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/storage/PreferenceStore.h"
#include "presentation/TextManager.h"
#include "progress/PrefKeys.h"

#include <chrono>

namespace rv {
namespace {

// The channel's own id and both Schedule calls take this value, which ties the reminders to the
// channel.
constexpr std::string_view kChannelId = "channel_id";

LocalNotification Reminder(std::string text, std::chrono::hours ahead) {
    LocalNotification n;
    n.title = "Zibbora";
    n.text = std::move(text);
    n.smallIcon = "icon_small";
    n.largeIcon = "icon_large";
    n.fireTime = ApplicationClock().Now() + ahead;
    return n;
}

}  // namespace

NotificationChannel NotificationsCentral::DefaultChannel() {
    NotificationChannel c;
    c.id = std::string(kChannelId);
    c.name = "Default Channel";
    c.description = "Generic notifications";
    c.importance = 3;
    c.lockScreenVisibility = 0;
    return c;
}

void NotificationsCentral::Start() {
    if (Prefs().GetInt(keys::kNotifica1, keys::kNotifica1Default) != 0) {
        Log("<NOTIFY> Already done!");
        return;
    }
    Prefs().SetInt(keys::kNotifica1, 1);
    const std::string first = TextManager::GetText("notifica1");
    const std::string second = TextManager::GetText("notifica2");
    if (LocalNotifications* service = LocalNotifications::Current()) {
        // Registered before the reminders because both name it.
        service->RegisterChannel(DefaultChannel());
        service->Schedule(Reminder(first, std::chrono::hours(24)), kChannelId);
        service->Schedule(Reminder(second, std::chrono::hours(48)), kChannelId);
    }
    Log("<NOTIFY> Setou notificações : ", first);
}

}  // namespace rv
