/*
 * Checks which addresses the application hands to its URL opener, what it logs about the others,
 * and how settings, language and clock are chosen or replaced. The fixture swaps in an opener that
 * records into a vector, so a test can compare the result of OpenURL with what really reached the
 * opener. Log output is captured by a scoped listener that must exist before the call being
 * watched. The tests outside the fixture build their own application or opener.
 */
#include "platform/app/Application.h"

#include "platform/app/ManualClock.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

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
    std::vector<std::string>& opened_;
};

// Collects every log line from construction to destruction. The listener captures this, so the
// object must stay at one address while it is registered.
class LogLines {
public:
    LogLines() {
        id_ =
            log::AddListener([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // Without this the log would keep calling a lambda whose object is gone.
    ~LogLines() { log::RemoveListener(id_); }
    [[nodiscard]] bool Contains(std::string_view text) const {
        for (const std::string& l : lines) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

ApplicationSettings Settings(std::string language = "") {
    ApplicationSettings settings;
    settings.language = std::move(language);
    settings.urlOpener = "log";  // never a real browser from tests
    return settings;
}

class ApplicationTest : public ::testing::Test {
protected:
    ApplicationTest() : app(Settings()) {
        // The opener keeps a reference to the vector, which is declared before app and so is
        // destroyed after it.
        app.SetUrlOpener(std::make_unique<RecordingOpener>(opened));
    }
    std::vector<std::string> opened;
    Application app;
};

TEST_F(ApplicationTest, OnlyWebAddressesReachTheOpener) {
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"http://example.com/a?b=c&d=$(reboot);x|y`id`", true},  // harmless: no shell runs
        {"market://details?id=com.raravedu.game", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path-only", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--flag", false},
        {"-https://example.com", false},
        {"", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Each case starts from an empty record, so the count below is 0 or 1 for this address
        // alone.
        opened.clear();
        EXPECT_EQ(app.OpenURL(c.url), c.opens);
        // Stops the test before opened[0] is read from an empty vector.
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opened[0], c.url);
        }
    }
}

TEST_F(ApplicationTest, StoreLinkIsLoggedAndNotOpened) {
    LogLines log;
    EXPECT_FALSE(app.OpenURL("market://details?id=com.raravedu.game"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("market://details?id=com.raravedu.game"));
}

TEST_F(ApplicationTest, RefusedAddressIsLoggedWithoutItsControlCharacters) {
    LogLines log;
    EXPECT_FALSE(app.OpenURL("file:///x\nFAKE LINE"));
    ASSERT_FALSE(log.lines.empty());
    // Looks at the last line only, which holds the refusal; the newline inside the address must
    // not split it into a second, made-up entry.
    EXPECT_EQ(log.lines.back().find('\n'), std::string::npos);
}

TEST(UrlOpenerSetting, UnknownSettingOnlyLogs) {
    LogLines log;
    auto opener = MakeUrlOpener("firefox --new-window");
    EXPECT_NE(dynamic_cast<LogOnlyUrlOpener*>(opener.get()), nullptr);
    EXPECT_TRUE(log.Contains("unknown URL opener"));
    // The temporary opener lives until the end of the full expression, so the cast pointer is
    // still valid when compared.
    EXPECT_NE(dynamic_cast<LogOnlyUrlOpener*>(MakeUrlOpener("log").get()), nullptr);
    EXPECT_EQ(dynamic_cast<LogOnlyUrlOpener*>(MakeUrlOpener("system").get()), nullptr);
}

TEST_F(ApplicationTest, LanguageSetterOverridesAndRejectsNonsense) {
    EXPECT_TRUE(app.SetLanguage("es_es"));
    EXPECT_EQ(app.Language(), "es-ES");
    EXPECT_EQ(app.LanguageName(), "Spanish");
    EXPECT_FALSE(app.SetLanguage("../../etc"));
    // A refused tag leaves the earlier language in place.
    EXPECT_EQ(app.Language(), "es-ES");
}

TEST(Application, SettingsChooseLanguageAndKeepTheProductName) {
    Application app(Settings("pt-BR"));
    EXPECT_EQ(app.Language(), "pt-BR");
    EXPECT_EQ(app.LanguageName(), "Portuguese");
    EXPECT_EQ(app.ProductName(), "Raravedu");
    EXPECT_EQ(app.StoreAppId(), "com.raravedu.game");
}

TEST(Application, ClockCanBeReplaced) {
    using namespace std::chrono;
    Application app(Settings());
    // Midnight UTC on 1 March with an offset of -3h reads 21:00 on 29 February, so the offset also
    // crosses a leap day.
    auto clock = std::make_unique<ManualClock>(UtcDateTime{sys_days{2024y / March / 1}}, -3h);
    // Ownership moves to the application on the next line; this pointer stays usable as long as
    // the application keeps that clock.
    ManualClock* manual = clock.get();
    app.SetClock(std::move(clock));
    EXPECT_EQ(app.LocalClock().Now(), LocalDateTime{local_days{2024y / February / 29} + 21h});
    // 21:00 plus 90 minutes gives the 22:30 expected below.
    manual->Advance(duration_cast<Ticks>(90min));
    EXPECT_EQ(app.LocalClock().Now(),
              LocalDateTime{local_days{2024y / February / 29} + 22h + 30min});
}

}  // namespace
}  // namespace rv
