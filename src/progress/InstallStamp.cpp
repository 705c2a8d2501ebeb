#include "progress/InstallStamp.h"

#include <charconv>

namespace rv {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

constexpr uint64_t kLocalMark = uint64_t{1} << 63;
// Bits 62 and 63 say what kind of moment the ticks hold; bit 62 is never ours.
constexpr uint64_t kKindBits = uint64_t{3} << 62;
constexpr uint64_t kTickBits = ~kKindBits;

}  // namespace

int64_t InstallStamp::Encode(WallClock::TimePoint moment) {
    auto sinceUnix = std::chrono::floor<Ticks>(moment.time_since_epoch()).count();
    auto ticks = static_cast<uint64_t>(sinceUnix + kUnixEpochTicks);
    return static_cast<int64_t>((ticks & kTickBits) | kLocalMark);
}

std::string InstallStamp::EncodeText(WallClock::TimePoint moment) {
    return std::to_string(Encode(moment));
}

bool InstallStamp::Decode(int64_t value, WallClock::TimePoint& moment) {
    auto bits = static_cast<uint64_t>(value);
    if ((bits & kKindBits) != kLocalMark) {
        return false;
    }
    auto ticks = static_cast<int64_t>(bits & kTickBits);
    if (ticks > kMaxTicks) {
        return false;
    }
    // The time point counts nanoseconds in 64 bits, so it spans about
    // 1678 to 2262; a moment outside that is not a check this game made.
    using Clock = std::chrono::system_clock;
    using Nanos = std::chrono::nanoseconds;
    constexpr int64_t perTick = 100;
    int64_t sinceUnix = ticks - kUnixEpochTicks;
    auto limit = std::chrono::duration_cast<Nanos>(Clock::duration::max()).count() / perTick;
    if (sinceUnix > limit || sinceUnix < -limit) {
        return false;
    }
    moment =
        Clock::time_point(std::chrono::duration_cast<Clock::duration>(Nanos(sinceUnix * perTick)));
    return true;
}

bool InstallStamp::DecodeText(std::string_view text, WallClock::TimePoint& moment) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end) {
        return false;
    }
    return Decode(value, moment);
}

}  // namespace rv
