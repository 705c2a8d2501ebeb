// Where the authored data lives: the assets/ folder. Found, in order, from
// the RARAVEDU_ASSETS environment variable, <exe dir>/assets,
// <exe dir>/../assets, and finally the source tree the build came from.
// Asset paths are relative, '/'-separated and never climb out of the folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace rv {

class Assets {
public:
    Assets() = delete;

    // The assets folder; when none is found the error is logged (once) and
    // the source-tree path is returned, so later reads fail with a clear name.
    [[nodiscard]] static std::filesystem::path Root();
    // Root() / relative. A path that is absolute or has a ".." part is refused:
    // the error is logged and the result is empty.
    [[nodiscard]] static std::filesystem::path Path(std::string_view relative);
    // Reads a whole asset file. On failure returns false and error names the
    // file and the reason.
    [[nodiscard]] static bool ReadText(std::string_view relative, std::string& out,
                                       std::string& error);
    // Reads a whole file of at most 64 MiB, refusing anything that is not a
    // regular file (a FIFO or a device would block or never end).
    [[nodiscard]] static bool ReadRegularFile(const std::filesystem::path& file, std::string& out,
                                              std::string& error);
};

}  // namespace rv
