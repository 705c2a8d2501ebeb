#include "platform/app/SystemClock.h"

#include <ctime>

namespace rv {

UtcDateTime SystemClock::UtcNow() const {
    return std::chrono::time_point_cast<Ticks>(std::chrono::system_clock::now());
}

std::chrono::seconds SystemClock::UtcOffsetAt(UtcDateTime moment) const {
    auto seconds = std::chrono::floor<std::chrono::seconds>(moment.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Out of the C library's range: treat the zone as UTC.
    if (localtime_r(&t, &local) == nullptr) {
        return std::chrono::seconds{0};
    }
    return std::chrono::seconds{local.tm_gmtoff};
}

}  // namespace rv
