// A fresh folder under the system temp folder, removed with its contents when
// the test ends; and a log listener that keeps the lines a test produced.
#pragma once

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rv::testing {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // path is taken from that buffer afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "rv-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // With an error_code, remove_all reports failure without throwing, as a destructor needs.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

class LogCapture {
public:
    LogCapture() {
        // The listener keeps a pointer to this object, so the object must stay where it is and
        // unregister before its lines go away. That is why copying is disabled.
        id_ =
            log::AddListener([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { log::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Matches a whole line, where Contains accepts any part of one.
    [[nodiscard]] bool Has(std::string_view line) const {
        for (const std::string& l : lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool Contains(std::string_view part) const {
        for (const std::string& l : lines) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> lines;

private:
    int id_ = 0;
};

}  // namespace rv::testing
