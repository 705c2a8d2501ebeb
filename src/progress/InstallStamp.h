// The stored form of the moment of the last comeback check ("install"): the
// decimal text of a signed 64-bit number holding the moment in UTC, counted
// in 100-nanosecond ticks since 0001-01-01 00:00, with bit 63 set to mark it
// as taken from local time. Bit 63 makes the text a negative number.
// Moments are instants (WallClock::TimePoint); the device's local time is
// what the moment was read from, and what it converts back to for display.
#pragma once

#include "platform/storage/WallClock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

class InstallStamp {
public:
    InstallStamp() = delete;

    // Ticks between 0001-01-01 and 1970-01-01.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;
    // Largest tick count: the last tick of the year 9999.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    // Sub-tick precision is dropped (rounded toward the past).
    [[nodiscard]] static int64_t Encode(WallClock::TimePoint moment);
    [[nodiscard]] static std::string EncodeText(WallClock::TimePoint moment);
    // False for a value without the local-time mark or out of range.
    [[nodiscard]] static bool Decode(int64_t value, WallClock::TimePoint& moment);
    // False for empty text, text that is not exactly a 64-bit decimal
    // integer, or a value Decode refuses.
    [[nodiscard]] static bool DecodeText(std::string_view text, WallClock::TimePoint& moment);
};

}  // namespace rv
