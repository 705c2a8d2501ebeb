/*
 * Checks that WallClock can run on a replaced time source and that its local text follows the TZ
 * variable.
 */
#include "platform/storage/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace rv {
namespace {

TEST(WallClock, TestsCanReplaceTheSource) {
    const auto fixed = WallClock::TimePoint(std::chrono::seconds(1735689600));
    WallClock::SetForTests([fixed] { return fixed; });
    EXPECT_EQ(WallClock::Now(), fixed);
    // An empty function brings the real clock back for later tests.
    WallClock::SetForTests({});
    EXPECT_GT(WallClock::Now(), fixed);
}

TEST(WallClock, LocalTextUsesTheDeviceTimeZone) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old != nullptr ? old : "";
    setenv("TZ", "BRT3", 1);  // three hours behind UTC, no daylight saving
    tzset();
    EXPECT_EQ(WallClock::LocalText(WallClock::TimePoint(std::chrono::seconds(1735689600))),
              "2024-12-31 21:00:00");
    if (old != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
}  // namespace rv
