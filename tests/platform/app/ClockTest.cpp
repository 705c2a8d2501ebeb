/*
 * Checks the conversion between local time, UTC and a 64-bit binary form, and the two clocks that
 * supply the time. The manual clock has a fixed offset and moves only when told, so its results
 * are exact. The system clock follows the TZ variable, which a scoped helper sets before the clock
 * is made and restores afterwards. Those tests change state of the whole process, so they must not
 * run beside other threads that read the environment.
 */
#include "platform/app/ManualClock.h"
#include "platform/app/SystemClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace rv {
namespace {

using namespace std::chrono;

LocalDateTime Local(year_month_day day, Ticks time = Ticks{0}) {
    return LocalDateTime{local_days{day}} + time;
}

TEST(Clock, BinaryFormMarksLocalTimeAndStoresUtcTicks) {
    ManualClock brazil(UtcDateTime{}, -3h);
    // 2024-01-01 00:00 in UTC-3 is 03:00 UTC: 638396640000000000 ticks since
    // year one for midnight, plus three hours, with bit 63 set.
    std::int64_t binary = brazil.ToBinary(Local(2024y / January / 1));
    // 638396640000000000 + 108000000000 ticks for three hours is 638396748000000000; bit 63 then
    // takes 2^63 away, which gives this negative number.
    EXPECT_EQ(binary, -8584975288854775808ll);
    EXPECT_EQ(std::to_string(binary).front(), '-');
    EXPECT_EQ(brazil.FromBinary(binary), Local(2024y / January / 1));
}

TEST(Clock, BinaryFormRoundTripsToTheTick) {
    ManualClock tokyo(UtcDateTime{}, 9h);
    for (LocalDateTime t :
         {Local(2001y / February / 3, duration_cast<Ticks>(4h + 5min + 6s)) + Ticks{7},
          Local(1999y / December / 31, duration_cast<Ticks>(23h + 59min)),
          Local(2077y / July / 4)}) {
        EXPECT_EQ(tokyo.FromBinary(tokyo.ToBinary(t)), t);
    }
}

TEST(Clock, BinaryFormReadsUtcAndUnmarkedValues) {
    ManualClock brazil(UtcDateTime{}, -3h);
    const std::int64_t midnightTicks = 638396640000000000ll;
    EXPECT_EQ(brazil.FromBinary(midnightTicks), Local(2024y / January / 1));  // unmarked: local
    // Midnight UTC is 21:00 of the day before at -3h, so a marked value is shifted where the
    // unmarked one is not.
    EXPECT_EQ(brazil.FromBinary(midnightTicks | (1ll << 62)),                 // marked UTC
              Local(2023y / December / 31, duration_cast<Ticks>(21h)));
}

TEST(Clock, BinaryFormRejectsValuesOutOfRange) {
    ManualClock clock;
    // Both top bits are clear, but the other 62 hold about 14,600 years of ticks.
    EXPECT_EQ(clock.FromBinary(0x3FFFFFFFFFFFFFFFll), std::nullopt);
    // The same kind of excess with the local mark, bit 63, set: the range must be checked after
    // the marks are removed.
    EXPECT_EQ(clock.FromBinary(static_cast<std::int64_t>(0xBFFFFFFFFFFFFFF0ull)), std::nullopt);
    EXPECT_NE(clock.FromBinary(0), std::nullopt);  // 0001-01-01 00:00 itself
}

TEST(Clock, SpansAreChronoDurations) {
    ManualClock clock(UtcDateTime{sys_days{2024y / May / 10}});
    LocalDateTime before = clock.Now();
    clock.Advance(duration_cast<Ticks>(2h + 7min + 30s));
    Ticks span = clock.Now() - before;
    EXPECT_EQ(duration_cast<hours>(span).count(), 2);
    // 127 minutes in all; the remainder after whole hours is 7.
    EXPECT_EQ(duration_cast<minutes>(span).count() % 60, 7);

    // Setting the clock back gives a negative span, truncated toward zero.
    clock.Set(UtcDateTime{sys_days{2024y / May / 10}} - duration_cast<Ticks>(90min));
    Ticks back = clock.Now() - before;
    EXPECT_EQ(duration_cast<hours>(back).count(), -1);
    // -90 % 60 is -30 in C++, since the remainder takes the sign of the dividend.
    EXPECT_EQ(duration_cast<minutes>(back).count() % 60, -30);
}

TEST(Clock, SetLocalMakesNowReadThatTime) {
    ManualClock clock(UtcDateTime{}, 5h + 30min);
    clock.SetLocal(Local(2030y / June / 15, duration_cast<Ticks>(12h)));
    EXPECT_EQ(clock.Now(), Local(2030y / June / 15, duration_cast<Ticks>(12h)));
    // 12:00 local less 5h 30min is 06:30 UTC.
    EXPECT_EQ(clock.UtcNow(),
              UtcDateTime{sys_days{2030y / June / 15}} + duration_cast<Ticks>(6h + 30min));
}

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The text is copied, because the pointer from getenv may not survive the setenv below.
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, which is different from being set to an empty string.
    std::optional<std::string> old_;
};

TEST(SystemClock, FollowsTheZoneRulesIncludingSummerTime) {
    // POSIX rule strings need no zone database.
    ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    SystemClock clock;
    EXPECT_EQ(clock.UtcOffsetAt(UtcDateTime{sys_days{2024y / January / 15}}), -5h);
    EXPECT_EQ(clock.UtcOffsetAt(UtcDateTime{sys_days{2024y / July / 15}}), -4h);
    // A wall-clock time in summer converts with the summer offset.
    EXPECT_EQ(clock.ToUtc(Local(2024y / July / 15, duration_cast<Ticks>(8h))),
              UtcDateTime{sys_days{2024y / July / 15}} + duration_cast<Ticks>(12h));
}

TEST(SystemClock, NowIsTheSystemTimeShiftedByTheOffset) {
    // POSIX offsets count westward, so XYZ3 is three hours behind UTC.
    ScopedTimeZone zone("XYZ3");
    SystemClock clock;
    // Now is read between two readings of the system time, so the test needs no tolerance.
    auto before = time_point_cast<Ticks>(system_clock::now());
    LocalDateTime now = clock.Now();
    auto after = time_point_cast<Ticks>(system_clock::now());
    // Local and system time points belong to different clocks and cannot be compared directly, so
    // their distances from the epoch are.
    EXPECT_GE(now.time_since_epoch(), before.time_since_epoch() - 3h);
    EXPECT_LE(now.time_since_epoch(), after.time_since_epoch() - 3h);
}

}  // namespace
}  // namespace rv
