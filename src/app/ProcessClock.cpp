#include "app/ProcessClock.h"

#include <unistd.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace rv {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point& MainTime() {
    static Clock::time_point main = Clock::now();
    return main;
}

// Milliseconds between the kernel starting this process and now; negative
// when /proc cannot say.
double KernelAgeMs() {
    std::ifstream in("/proc/self/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name may hold spaces: fields are counted after its ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // Field 22 (starttime) is the 20th after the name.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    timespec now{};
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!(fields >> ticks) || perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return -1;
    }
    const double startMs = 1000.0 * static_cast<double>(ticks) / static_cast<double>(perSecond);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startMs;
}

}  // namespace

void ProcessClock::MarkMain() {
    (void)MainTime();
}

double ProcessClock::MsSinceMain() {
    return std::chrono::duration<double, std::milli>(Clock::now() - MainTime()).count();
}

double ProcessClock::MsSinceStart() {
    const double sinceMain = MsSinceMain();
    const double age = KernelAgeMs();
    // The kernel's start is in 10 ms steps: never report less than main's.
    return age < sinceMain ? sinceMain : age;
}

}  // namespace rv
