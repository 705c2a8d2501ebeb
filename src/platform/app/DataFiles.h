// The one folder the game writes files into (screenshots, exported data).
// Callers name files by a relative path; anything that could leave the
// folder is refused: absolute paths, ".." components, and paths that run
// through a symbolic link out of it.
//
// Writes are atomic: the bytes go to a temporary file beside the target,
// are flushed to disk, and the temporary file is renamed over the target,
// so a crash leaves either the old file or the new one, never half of one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace rv {

class DataFiles {
public:
    // The folder need not exist yet; it is created on the first write.
    explicit DataFiles(std::filesystem::path root);

    [[nodiscard]] const std::filesystem::path& Root() const { return root_; }
    // Where `relativePath` lives inside the folder; nullopt (logged) when it
    // is empty, absolute, contains "..", or names the folder itself.
    [[nodiscard]] std::optional<std::filesystem::path> Resolve(std::string_view relativePath) const;
    // Creates missing sub-folders. False, logged, on any refusal or error;
    // the previous file, if any, is then left untouched.
    bool WriteFile(std::string_view relativePath, std::span<const std::uint8_t> bytes) const;

private:
    [[nodiscard]] bool StaysInside(const std::filesystem::path& target) const;

    std::filesystem::path root_;
};

}  // namespace rv
