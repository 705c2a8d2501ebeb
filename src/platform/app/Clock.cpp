#include "platform/app/Clock.h"

namespace rv {
namespace {

using namespace std::chrono;

constexpr std::uint64_t kLocalMark = 0x8000000000000000ull;
constexpr std::uint64_t kUtcMark = 0x4000000000000000ull;
constexpr std::uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
// Negative UTC ticks (a local time just after 0001-01-01 east of UTC) are
// stored offset by this, as the format has no sign bit to spare.
constexpr std::int64_t kTicksCeiling = 0x4000000000000000ll;
constexpr std::int64_t kTicksPerDay = 864'000'000'000ll;
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999ll;  // 9999-12-31 23:59:59.9999999

// Ticks from 0001-01-01 00:00 to the Unix epoch.
constexpr Ticks kEpochTicks =
    duration_cast<Ticks>(sys_days{1970y / January / 1} - sys_days{year{1} / January / 1});

std::int64_t SinceYearOne(Ticks sinceEpoch) {
    return (sinceEpoch + kEpochTicks).count();
}
Ticks SinceEpoch(std::int64_t sinceYearOne) {
    return Ticks{sinceYearOne} - kEpochTicks;
}

}  // namespace

LocalDateTime Clock::ToLocal(UtcDateTime moment) const {
    return LocalDateTime{moment.time_since_epoch() + UtcOffsetAt(moment)};
}

UtcDateTime Clock::ToUtc(LocalDateTime local) const {
    // Guess with the offset at the wall-clock reading taken as UTC, then
    // correct with the offset in force at the guess.
    UtcDateTime asUtc{local.time_since_epoch()};
    UtcDateTime guess = asUtc - UtcOffsetAt(asUtc);
    return asUtc - UtcOffsetAt(guess);
}

std::int64_t Clock::ToBinary(LocalDateTime local) const {
    std::int64_t ticks = SinceYearOne(ToUtc(local).time_since_epoch());
    if (ticks < 0) {
        ticks += kTicksCeiling;
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(ticks) & kTicksMask) | kLocalMark);
}

std::optional<LocalDateTime> Clock::FromBinary(std::int64_t value) const {
    const auto bits = static_cast<std::uint64_t>(value);
    auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
    if ((bits & kLocalMark) != 0) {
        if (ticks > kTicksCeiling - kTicksPerDay) {
            ticks -= kTicksCeiling;
        }
        if (ticks < -kTicksPerDay || ticks > kMaxTicks + kTicksPerDay) {
            return std::nullopt;
        }
        LocalDateTime local = ToLocal(UtcDateTime{SinceEpoch(ticks)});
        std::int64_t localTicks = SinceYearOne(local.time_since_epoch());
        if (localTicks < 0 || localTicks > kMaxTicks) {
            return std::nullopt;
        }
        return local;
    }
    if (ticks > kMaxTicks) {
        return std::nullopt;
    }
    if ((bits & kUtcMark) != 0) {
        return ToLocal(UtcDateTime{SinceEpoch(ticks)});
    }
    return LocalDateTime{SinceEpoch(ticks)};
}

}  // namespace rv
