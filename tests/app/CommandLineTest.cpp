#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(CommandLine, ReadsEveryRunFlag) {
    RunOptions o;
    std::string error;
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

TEST(CommandLine, RefusesUnknownFlagsAndBadValuesSayingWhy) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--nope"}, "unknown option '--nope'"},
        {{"--scene"}, "--scene needs a value"},
        {{"--headless", "--seed"}, "--seed needs a value"},
        {{"--scene", "-1"}, "bad value for --scene: '-1'"},
        {{"--frames", "1e3"}, "bad value for --frames: '1e3'"},
        {{"--seed", "-4"}, "bad value for --seed: '-4'"},
        {{"--frame-time", "nan"}, "bad value for --frame-time: 'nan'"},
        {{"--size", "100"}, "bad value for --size: '100'"},
        {{"--size", "0x0"}, "bad value for --size: '0x0'"},
        {{"--size", "16384x16384"}, "bad value for --size: '16384x16384'"},
        {{"--data-dir", ""}, "bad value for --data-dir: ''"},
        {{"--campaign", "0"}, "bad value for --campaign: '0'"},
        {{"--lose-context", "-1"}, "bad value for --lose-context: '-1'"}};
    for (const auto& [args, message] : bad) {
        RunOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, o, error)) << args[0];
        EXPECT_EQ(error, message);
    }
    RunOptions o;
    std::string error;
    EXPECT_TRUE(ParseCommandLine({"--size", "8192x8192"}, o, error)) << error;
}

}  // namespace
}  // namespace rv
