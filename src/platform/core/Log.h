// Development log: one line per call, for developers only. Lines are written
// exactly as given (tags such as "<CTRL>" and mark-up such as "<b>" included)
// to standard error and, once a file is opened, to a log file.
#pragma once

#include <charconv>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace rv {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

namespace log {

// Adds a log file beside standard error; safe to call again with another path.
void OpenFile(const std::filesystem::path& file);
void SetLevel(LogLevel level);
[[nodiscard]] LogLevel Level();
// Parses "debug", "info", "warn", "error" or "off"; false on anything else.
bool ParseLevel(std::string_view text, LogLevel& out);

void Write(LogLevel level, std::string_view line);

// Receives every line that passes the level; tests use it to read the log.
using Listener = std::function<void(LogLevel, std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int id);

}  // namespace log

// Text of a value the way the game's log lines print it: floats in their
// shortest round-trip form ("2.7", "3", "-0.5"), bools as "True"/"False".
inline void AppendText(std::string& out, std::string_view s) {
    out += s;
}
inline void AppendText(std::string& out, const char* s) {
    out += s;
}
inline void AppendText(std::string& out, const std::string& s) {
    out += s;
}
inline void AppendText(std::string& out, char c) {
    out += c;
}
inline void AppendText(std::string& out, bool b) {
    out += b ? "True" : "False";
}
template <typename T>
requires std::is_arithmetic_v<T>
void AppendText(std::string& out, T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc()) {
        out.append(buf, end);
    }
}

template <typename... Args>
[[nodiscard]] std::string Str(const Args&... args) {
    std::string out;
    (AppendText(out, args), ...);
    return out;
}

template <typename... Args>
void LogDebug(const Args&... args) {
    if (log::Level() <= LogLevel::Debug) {
        log::Write(LogLevel::Debug, Str(args...));
    }
}
template <typename... Args>
void Log(const Args&... args) {
    if (log::Level() <= LogLevel::Info) {
        log::Write(LogLevel::Info, Str(args...));
    }
}
template <typename... Args>
void LogWarning(const Args&... args) {
    if (log::Level() <= LogLevel::Warn) {
        log::Write(LogLevel::Warn, Str(args...));
    }
}
template <typename... Args>
void LogError(const Args&... args) {
    if (log::Level() <= LogLevel::Error) {
        log::Write(LogLevel::Error, Str(args...));
    }
}

}  // namespace rv
