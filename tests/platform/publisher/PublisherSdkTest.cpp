#include "platform/publisher/PublisherSdk.h"

#include "../storage/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rv {
namespace {

TEST(PublisherSdk, KeepsOnlyRemoteValuesInTheIntRange) {
    const auto values = PublisherSdk::ParseRemote(R"({"remote": {
        "ok": 12, "low": -2147483648, "high": 2147483647,
        "under": -2147483649, "over": 2147483648, "max64": 18446744073709551615,
        "real": 1.5, "text": "3", "list": [1]}})",
                                                  "publisher.json");
    const PublisherSdk::RemoteValues want = {
        {"ok", 12}, {"low", -2147483648}, {"high", 2147483647}};
    EXPECT_EQ(values, want);
}

TEST(PublisherSdk, UnreadableSettingsGiveNoRemoteValues) {
    for (const char* text : {"", "[1]", "{\"remote\": 3}", "{\"remote\": {\"a\": 1}"}) {
        EXPECT_TRUE(PublisherSdk::ParseRemote(text, "publisher.json").empty()) << text;
    }
    testing::TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "publisher.json").c_str(), 0600), 0);
    testing::LogCapture log;
    PublisherSdk sdk(folder / "publisher.json");  // a FIFO must not block the start
    EXPECT_EQ(sdk.GetRemoteInt("midlevelV2", 4), 4);
    EXPECT_TRUE(log.Contains("not a regular file"));
}

}  // namespace
}  // namespace rv
