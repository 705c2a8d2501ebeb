// The one folder the game writes into: the preference store (prefs.db),
// logs, captures and every other file of ours. Chosen once at start-up:
// the --data-dir override, else $XDG_DATA_HOME/raravedu, else
// $HOME/.local/share/raravedu. Path() creates the folder when it is missing.
#pragma once

#include <filesystem>
#include <string_view>

namespace rv {

class DataFolder {
public:
    DataFolder() = delete;

    // Overrides the folder (the --data-dir option); an empty path clears it.
    // A relative path is taken from the current working folder.
    static void Set(const std::filesystem::path& folder);
    // The folder, created if needed (failure is logged, the path still returned).
    [[nodiscard]] static std::filesystem::path Path();
    // A file directly inside the folder. The name must be a plain file name
    // (no folder parts, not "." or ".."); otherwise the error is logged and
    // the result is empty.
    [[nodiscard]] static std::filesystem::path File(std::string_view name);
};

}  // namespace rv
