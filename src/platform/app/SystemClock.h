// The device's real clock and time zone (the C library's local time rules).
#pragma once

#include "platform/app/Clock.h"

namespace rv {

class SystemClock final : public Clock {
public:
    [[nodiscard]] UtcDateTime UtcNow() const override;
    [[nodiscard]] std::chrono::seconds UtcOffsetAt(UtcDateTime moment) const override;
};

}  // namespace rv
