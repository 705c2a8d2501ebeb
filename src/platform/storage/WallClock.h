// The device's calendar clock (as opposed to the frame clock): the moment
// now, as an instant. Instants carry no time zone, so spans between them are
// true elapsed time even across a daylight-saving change. Tests replace the
// source with their own.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace rv {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    WallClock() = delete;

    [[nodiscard]] static TimePoint Now();
    // Replaces the source of Now(); an empty function restores the system clock.
    static void SetForTests(std::function<TimePoint()> source);
    // "YYYY-MM-DD HH:MM:SS" in the device's local time, for logs.
    [[nodiscard]] static std::string LocalText(TimePoint moment);
};

}  // namespace rv
