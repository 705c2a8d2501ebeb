// The local clock. Moments are std::chrono time points counted in 100 ns
// ticks, so date-time arithmetic is plain std::chrono: `now - earlier` is a
// Ticks duration, duration_cast<std::chrono::hours>(span) truncates toward
// zero. LocalDateTime is wall-clock time in the device's time zone;
// UtcDateTime is the same moment in UTC.
//
// The 64-bit form (ToBinary/FromBinary) stores a local moment as its UTC
// ticks since 0001-01-01 00:00 with bit 63 set to mark "local"; the decimal
// text of such a value is therefore negative. FromBinary also reads values
// marked UTC (bit 62) or unmarked (plain local ticks).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

namespace rv {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using LocalDateTime = std::chrono::local_time<Ticks>;
using UtcDateTime = std::chrono::sys_time<Ticks>;

class Clock {
public:
    virtual ~Clock() = default;

    [[nodiscard]] virtual UtcDateTime UtcNow() const = 0;
    // Local time minus UTC at that moment (e.g. -3 h in Brazil).
    [[nodiscard]] virtual std::chrono::seconds UtcOffsetAt(UtcDateTime moment) const = 0;

    // The current local date and time.
    [[nodiscard]] LocalDateTime Now() const { return ToLocal(UtcNow()); }
    [[nodiscard]] LocalDateTime ToLocal(UtcDateTime moment) const;
    // For a local time that occurs twice (clocks going back) the offset in
    // force just after the change is used.
    [[nodiscard]] UtcDateTime ToUtc(LocalDateTime local) const;

    [[nodiscard]] std::int64_t ToBinary(LocalDateTime local) const;
    // Nullopt for a value outside 0001-01-01 .. 9999-12-31.
    [[nodiscard]] std::optional<LocalDateTime> FromBinary(std::int64_t value) const;
};

}  // namespace rv
