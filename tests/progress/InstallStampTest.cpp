/*
 * Pins down the stored form of a moment: a count of 100 ns ticks since year 1 with the top bit set
 * as the local-time mark, kept as a signed 64-bit number or its decimal text. Fixed values anchor
 * the encoding, random moments check that decoding reverses it, and the last tests cover rounding
 * and refused text.
 */
#include "progress/InstallStamp.h"

#include <gtest/gtest.h>

#include <random>

namespace rv {
namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;
using TimePoint = WallClock::TimePoint;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

TimePoint UnixSeconds(int64_t s) {
    return TimePoint(seconds(s));
}

TEST(InstallStamp, KnownMomentsEncodeToTheirTickValues) {
    // Tick counts worked out separately: days since 0001-01-01 x 864000000000,
    // minus 2^63 for the local-time mark.
    const std::pair<int64_t, int64_t> cases[] = {
        {0, -8602016068854775808},           // 1970-01-01 00:00 UTC
        {1735689600, -8584659172854775808},  // 2025-01-01 00:00 UTC
        {1767225600, -8584343812854775808},  // 2026-01-01 00:00 UTC
    };
    // For 2025 the count is 739251 days x 864000000000 = 638712864000000000, and taking off 2^63
    // gives -8584659172854775808.
    for (const auto& [unix, value] : cases) {
        EXPECT_EQ(InstallStamp::Encode(UnixSeconds(unix)), value) << unix;
        EXPECT_EQ(InstallStamp::EncodeText(UnixSeconds(unix)), std::to_string(value));
        TimePoint back;
        ASSERT_TRUE(InstallStamp::Decode(value, back));
        EXPECT_EQ(back, UnixSeconds(unix));
    }
    // Clearing bit 63 removes the mark and leaves the bare tick count.
    EXPECT_EQ(static_cast<uint64_t>(InstallStamp::Encode(UnixSeconds(1735689600))) & ~(1ull << 63),
              638712864000000000ull);
}

TEST(InstallStamp, RoundTripKeepsEveryWholeTick) {
    // The fixed seed repeats the same moments on each run, and the range covers both sides of 1970
    // without leaving 64-bit nanoseconds.
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int64_t> ns(-5'000'000'000'000'000'000,
                                              9'000'000'000'000'000'000);
    for (int i = 0; i < 1000; ++i) {
        TimePoint moment{std::chrono::duration_cast<TimePoint::duration>(nanoseconds(ns(rng)))};
        TimePoint back;
        ASSERT_TRUE(InstallStamp::DecodeText(InstallStamp::EncodeText(moment), back));
        // Encoding drops whatever is finer than a tick, so the expected value is the floored
        // moment and not the original.
        EXPECT_EQ(back, std::chrono::floor<Ticks>(moment));
    }
}

TEST(InstallStamp, PartsOfATickRoundTowardThePast) {
    EXPECT_EQ(InstallStamp::Encode(UnixSeconds(0) + nanoseconds(99)),
              InstallStamp::Encode(UnixSeconds(0)));
    // One nanosecond before 1970 belongs to the previous tick. Truncating toward zero would
    // wrongly give the tick of 1970 itself.
    EXPECT_EQ(InstallStamp::Encode(UnixSeconds(0) - nanoseconds(1)),
              InstallStamp::Encode(UnixSeconds(0)) - 1);
}

TEST(InstallStamp, TextThatIsNotAMarkedTickCountIsRefused) {
    const char* refused[] = {
        "",
        "abc",
        "638712864000000000",     // no local-time mark
        "-3972973154427387904",   // bit 62 set as well
        " -8584659172854775808",  // stray space
        "-8584659172854775808 ",
        "+1",
        "-9223372036854775809",  // below the 64-bit range
        "-8602016068854775808.5",
        "-6067993060854775808",  // one tick past the year 9999
        "-9223372036854775808",  // year 1: outside what a time point holds
    };
    for (const char* text : refused) {
        // The preset moment shows that a refused text leaves the output argument untouched.
        TimePoint moment = UnixSeconds(42);
        EXPECT_FALSE(InstallStamp::DecodeText(text, moment)) << text;
        EXPECT_EQ(moment, UnixSeconds(42)) << text;
    }
}

}  // namespace
}  // namespace rv
