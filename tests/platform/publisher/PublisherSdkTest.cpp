/*
 * Checks what the publisher settings may supply: whole numbers under "remote" that fit an int, and
 * a privacy page that is opened only if it is a web address. The parsing tests pass text straight
 * to the static functions, while the others build a PublisherSdk on a path in a temporary folder.
 * A recording UrlOpener handed to the Application stands where the browser would be, so a test can
 * count what was opened.
 */
#include "platform/publisher/PublisherSdk.h"

#include "platform/app/Application.h"

#include "../storage/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

class RecordingOpener final : public UrlOpener {
public:
    explicit RecordingOpener(std::vector<std::string>& opened) : opened_(opened) {}
    bool Open(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }

private:
    // The Application owns the opener, so results go to a vector owned by the test, which must
    // outlive it.
    std::vector<std::string>& opened_;
};

TEST(PublisherSdk, KeepsOnlyRemoteValuesInTheIntRange) {
    // "low" and "high" are the exact int limits, "under" and "over" lie one past them, and "max64"
    // does not fit a signed 64-bit number either. A real, a text or a list is dropped, not
    // converted.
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
    // In turn: no text, a root that is no object, a "remote" that is no object, and JSON lacking
    // its last brace, where even the complete "a" is not kept.
    for (const char* text : {"", "[1]", "{\"remote\": 3}", "{\"remote\": {\"a\": 1}"}) {
        EXPECT_TRUE(PublisherSdk::ParseRemote(text, "publisher.json").empty()) << text;
    }
    testing::TempFolder folder;
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo((folder / "publisher.json").c_str(), 0600), 0);
    testing::LogCapture log;
    PublisherSdk sdk(folder / "publisher.json");  // a FIFO must not block the start
    EXPECT_EQ(sdk.GetRemoteInt("midlevelV2", 4), 4);
    EXPECT_TRUE(log.Contains("not a regular file"));
}

TEST(PublisherSdk, PrivacyPageIsTheSettingsWebAddressOnly) {
    EXPECT_EQ(PublisherSdk::ParsePrivacy(R"({"privacy": "https://example.org/p"})", "p.json"),
              "https://example.org/p");
    for (const char* text : {"{}", R"({"privacy": 3})", "[", ""}) {
        EXPECT_EQ(PublisherSdk::ParsePrivacy(text, "p.json"), "") << text;
    }
    testing::TempFolder folder;
    const auto file = folder / "publisher.json";
    std::vector<std::string> opened;
    Application app;
    app.SetUrlOpener(std::make_unique<RecordingOpener>(opened));
    // The last address starts with https but contains spaces and a semicolon, so checking the
    // scheme alone would not refuse it.
    const struct {
        const char* address;
        bool opens;
    } cases[] = {{"https://example.org/privacy", true},
                 {"file:///etc/passwd", false},
                 {"https://x.org/a b; rm -rf ~", false}};
    for (const auto& [address, opens] : cases) {
        SCOPED_TRACE(address);
        {
            std::FILE* f = std::fopen(file.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, R"({"privacy": "%s"})", address);
            // Closing flushes the text, so it must happen before the PublisherSdk below reads the
            // file.
            std::fclose(f);
        }
        PublisherSdk sdk(file);
        EXPECT_EQ(sdk.privacyUrl(), address);
        opened.clear();
        EXPECT_EQ(sdk.ShowPrivacyPolicy(), opens);
        // A refused address still counts as a request.
        EXPECT_EQ(sdk.privacyRequests(), 1);
        // Only a web address ever reaches the browser.
        EXPECT_EQ(opened.size(), opens ? 1u : 0u);
    }
    PublisherSdk none(folder / "absent.json");
    // The capture starts after construction, so the message has to come from ShowPrivacyPolicy.
    testing::LogCapture log;
    EXPECT_FALSE(none.ShowPrivacyPolicy());
    EXPECT_TRUE(log.Contains("no privacy page set"));
}

}  // namespace
}  // namespace rv
