// Schedules the two reminders once per installation: on its start, unless
// the preference "Notifica1" says it was done, it sets that flag first (a
// failure further on is not retried on a later run), registers the default
// channel and schedules the localised "notifica1" and "notifica2" texts 24
// and 48 hours ahead on the local clock.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

struct NotificationChannel;

class NotificationsCentral : public Component {
public:
    void Start() override;

    // The channel both reminders go on.
    [[nodiscard]] static NotificationChannel DefaultChannel();
};

}  // namespace rv
