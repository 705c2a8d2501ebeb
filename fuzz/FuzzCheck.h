// Shared by the harnesses: a broken promise aborts, so libFuzzer keeps the
// input that broke it; the game's log stays quiet, so the fuzzer runs fast.
#pragma once

#include "platform/core/Log.h"
#include "progress/Balls.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace rv::fuzz {

inline void Require(bool ok, std::string_view promise, std::string_view detail = "") {
    if (!ok) {
        std::fprintf(stderr, "broken promise: %.*s %.*s\n", static_cast<int>(promise.size()),
                     promise.data(), static_cast<int>(detail.size()), detail.data());
        std::abort();
    }
}

inline void Quiet() {
    log::SetLevel(LogLevel::Off);
}

// Maps name ball kinds, checked against the list loaded first, as at start-up.
inline void LoadShippedBalls() {
    std::string error;
    Require(Balls::LoadShared(error), "the shipped ball list loads:", error);
}

inline std::string Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A refusal names the file first and says something short enough to read.
inline void RequireClearMessage(const std::string& error, std::string_view file) {
    Require(error.starts_with(file), "a refusal starts with the file's name:", error);
    Require(error.size() > file.size() + 2, "a refusal says what is wrong:", error);
    Require(error.size() < 600, "a refusal stays short:", error.substr(0, 600));
}

}  // namespace rv::fuzz
