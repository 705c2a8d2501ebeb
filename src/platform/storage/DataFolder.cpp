/*
 * Resolves the data folder afresh on each Path() call: the override kept by Set wins, otherwise
 * the environment is read again. File() checks the name first and then goes through Path(), so
 * asking for a file also creates the folder.
 */
#include "platform/storage/DataFolder.h"

#include "platform/core/Log.h"

#include <cstdlib>
#include <system_error>

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFolderName = "raravedu";

fs::path& Override() {
    static fs::path folder;
    return folder;
}

fs::path FromEnvironment() {
    // Per the XDG rules a relative XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0') {
        fs::path base(xdg);
        if (base.is_absolute()) {
            return base / kFolderName;
        }
        LogWarning("<DATA> Ignoring relative XDG_DATA_HOME \"", xdg, "\"");
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / kFolderName;
    }
    // Last resort, the working folder; the error_code overload reports failure without throwing.
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    LogWarning("<DATA> Neither XDG_DATA_HOME nor HOME is set; using ",
               (here / kFolderName).string());
    return here / kFolderName;
}

}  // namespace

void DataFolder::Set(const fs::path& folder) {
    if (folder.empty()) {
        Override().clear();
        return;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    // Made absolute now, so a later change of working folder does not move the data. Normalising
    // is textual: /a/b/../c becomes /a/c. If absolute() fails, the path is kept as given.
    Override() = ec ? folder : absolute.lexically_normal();
}

fs::path DataFolder::Path() {
    fs::path folder = Override().empty() ? FromEnvironment() : Override();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            LogError("<DATA> Cannot create data folder ", folder.string(), ": ", ec.message());
        }
    }
    return folder;
}

fs::path DataFolder::File(std::string_view name) {
    fs::path file(name);
    // A NUL is refused too, because system calls would end the name there and open a different
    // file.
    bool plain = !name.empty() && name != "." && name != ".." &&
                 name.find('/') == std::string_view::npos &&
                 name.find('\0') == std::string_view::npos;
    if (!plain) {
        LogError("<DATA> Refused file name \"", name, "\": not a plain file name");
        return {};
    }
    return Path() / file;
}

}  // namespace rv
