/*
 * Sends each line that passes the level threshold to stderr, to the log file once one is open, and
 * then to the listeners in order of id. One State, built on first use, holds all of it; the mutex
 * covers writing, listener changes and the swap of the file sink.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>

namespace rv::log {
namespace {

struct State {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    LogLevel level = LogLevel::Info;
    std::map<int, Listener> listeners;
    int nextListener = 1;
};

// Worker threads log too; recursive so a listener may log.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

State& Get() {
    static State state = [] {
        State s;
        auto err = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        s.logger = std::make_shared<spdlog::logger>("raravedu", err);
        s.logger->set_pattern("%v");
        // The logger lets every level through, so State::level alone decides what Write passes on.
        s.logger->set_level(spdlog::level::trace);
        s.logger->flush_on(spdlog::level::warn);
        return s;
    }();
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warn:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            break;
    }
    return spdlog::level::off;
}

}  // namespace

void OpenFile(const std::filesystem::path& file) {
    State& s = Get();
    std::lock_guard lock(Mutex());
    try {
        std::filesystem::create_directories(file.parent_path());
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
        sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        auto& sinks = s.logger->sinks();
        // The old sink goes only after the new file has opened; if opening throws, lines keep
        // going to the previous file.
        if (s.file) {
            std::erase(sinks, s.file);
        }
        sinks.push_back(sink);
        s.file = sink;
    } catch (const std::exception& e) {
        // Goes straight to the logger, so it shows even at LogLevel::Off and listeners do not get
        // it.
        s.logger->warn("log: cannot open {}: {}", file.string(), e.what());
    }
}

void SetLevel(LogLevel level) {
    Get().level = level;
}

LogLevel Level() {
    return Get().level;
}

// Matches exactly, case included: "warn" parses, "Warn" does not. On failure `out` keeps its
// value.
bool ParseLevel(std::string_view text, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {{"debug", LogLevel::Debug},
                                                                  {"info", LogLevel::Info},
                                                                  {"warn", LogLevel::Warn},
                                                                  {"error", LogLevel::Error},
                                                                  {"off", LogLevel::Off}};
    for (const auto& [name, level] : names) {
        if (text == name) {
            out = level;
            return true;
        }
    }
    return false;
}

void Write(LogLevel level, std::string_view line) {
    State& s = Get();
    if (level < s.level || level == LogLevel::Off) {
        return;
    }
    std::lock_guard lock(Mutex());
    // The line is passed as an argument, not as the format, so braces in it are printed as they
    // are.
    s.logger->log(ToSpd(level), "{}", line);
    // Listeners run on the logging thread with the mutex held, so a slow one holds up other
    // threads that log.
    for (auto& [id, listener] : s.listeners) {
        listener(level, line);
    }
}

int AddListener(Listener listener) {
    State& s = Get();
    std::lock_guard lock(Mutex());
    // Ids only count up, so removing an old id twice cannot hit a newer listener.
    int id = s.nextListener++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveListener(int id) {
    State& s = Get();
    std::lock_guard lock(Mutex());
    s.listeners.erase(id);
}

}  // namespace rv::log
