/*
 * Runs real programs through the opener to check that the address arrives as a single argument and
 * that a program that cannot be found is reported as a failure.
 */
#include "platform/app/SystemUrlOpener.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Polls because the started program runs on its own and may finish after Open returns. The steady
// clock keeps the limit unaffected by changes to the system time.
bool AppearsWithin(const fs::path& p, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(p)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(p);
}

TEST(SystemUrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    std::string pattern = (fs::temp_directory_path() / "raravedu-open-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path dir = pattern;
    // "touch" stands in for the browser: it creates a file named exactly by
    // its argument. A shell would have split this and run the command.
    fs::path odd = dir / "a;b $(touch pwned) 'c' |d";
    SystemUrlOpener opener("touch");
    EXPECT_TRUE(opener.Open(odd.string()));
    EXPECT_TRUE(AppearsWithin(odd, std::chrono::seconds(5)));
    // Checked only after the expected file has appeared. A relative name means the working
    // directory, where a command run by a shell would have left it.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    fs::remove_all(dir);
}

TEST(SystemUrlOpener, MissingProgramIsReportedNotFatal) {
    int errors = 0;
    int id = log::AddListener(
        [&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    SystemUrlOpener opener("raravedu-no-such-program");
    EXPECT_FALSE(opener.Open("https://example.com"));
    log::RemoveListener(id);
    // Exactly one: other levels add nothing, and a second Error line would fail the test.
    EXPECT_EQ(errors, 1);
}

}  // namespace
}  // namespace rv
