// What shows a web page for the game. Application checks every address
// first: only http(s) addresses ever reach an opener.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rv {

enum class UrlKind {
    Web,       // http:// or https:// with a host, no spaces or control characters
    Store,     // market:// — only a phone's store app can open it
    Rejected,  // anything else (file:, javascript:, malformed, too long)
};

[[nodiscard]] UrlKind ClassifyUrl(std::string_view url);

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Shows a checked web address; false when that could not be started.
    virtual bool Open(const std::string& url) = 0;
};

// Writes the address to the log and opens nothing: headless runs and tests.
class LogOnlyUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& url) override;
};

// The opener a setting names: "system" (the desktop's browser through
// xdg-open) or "log" (LogOnlyUrlOpener). Anything else is logged and gives
// the log-only opener, so a typo never launches programs.
[[nodiscard]] std::unique_ptr<UrlOpener> MakeUrlOpener(std::string_view setting);

}  // namespace rv
