/*
 * Reads the system clock unless a replacement function is set, and formats instants as local text.
 * The replacement lives in one function-local static shared by the whole process, so it stays in
 * force until it is set again.
 */
#include "platform/storage/WallClock.h"

#include <ctime>

namespace rv {
namespace {

std::function<WallClock::TimePoint()>& Source() {
    static std::function<WallClock::TimePoint()> source;
    return source;
}

}  // namespace

WallClock::TimePoint WallClock::Now() {
    const auto& source = Source();
    return source ? source() : std::chrono::system_clock::now();
}

void WallClock::SetForTests(std::function<TimePoint()> source) {
    Source() = std::move(source);
}

std::string WallClock::LocalText(TimePoint moment) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    // A moment that cannot be expressed as a calendar date gives "?".
    if (localtime_r(&seconds, &local) == nullptr) {
        return "?";
    }
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

}  // namespace rv
