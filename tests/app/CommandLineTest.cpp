/*
 * Checks the command line parser from both sides: one long line that must fill the matching
 * options, and a table of short ones that must each be refused with a message.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(CommandLine, ReadsEveryRunFlag) {
    RunOptions o;
    std::string error;
    // Asserted, not just expected, because the field checks below mean nothing after a failed
    // parse. The seed is 2^64 − 1, the largest unsigned 64-bit value, so reading it through a
    // signed or floating-point type would not give it back exactly.
    ASSERT_TRUE(ParseCommandLine(
        {"--headless", "--scene", "2", "--frames", "90", "--seed", "18446744073709551615",
         "--frame-time", "0.02", "--data-dir", "/tmp/x", "--size", "1080x1920", "--autoplay",
         "--until-end", "--lose-context", "30"},
        o, error))
        << error;
    EXPECT_TRUE(o.headless && o.autoplay && o.untilEnd);
    EXPECT_EQ(o.scene, 2);
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_FLOAT_EQ(o.frameTime, 0.02f);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.loseContextAt, 30);
}

TEST(CommandLine, RefusesUnknownFlagsAndBadValues) {
    // Each row breaks one thing, such as a missing value, a negative number, an exponent, a size
    // without its second part or an empty path.
    const std::vector<std::vector<std::string>> bad = {{"--nope"},
                                                       {"--scene"},
                                                       {"--scene", "-1"},
                                                       {"--frames", "1e3"},
                                                       {"--seed", "-4"},
                                                       {"--frame-time", "nan"},
                                                       {"--size", "100"},
                                                       {"--size", "0x0"},
                                                       {"--data-dir", ""},
                                                       {"--campaign", "0"},
                                                       {"--lose-context", "-1"}};
    for (const auto& args : bad) {
        // Fresh for each row, so a message left by one cannot satisfy the check for the next.
        RunOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace rv
