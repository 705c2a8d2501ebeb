/*
 * Turns a relative asset name into a path under the assets folder and reads that file whole into a
 * string. ReadText goes through Path, which checks the name and joins it to Root(), then hands the
 * result to ReadRegularFile. Root() searches again on each call, so a changed environment variable
 * counts from the next read; only the executable's folder and what has already been logged are
 * kept between calls.
 */
#include "platform/resources/Assets.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

namespace rv {
namespace {

namespace fs = std::filesystem;

// Authored files are small; anything this big is not one of ours.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;

// The error_code overload turns a failed lookup, such as a missing path, into false instead of an
// exception.
bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

fs::path FindExecutableFolder() {
#if defined(__linux__) && !defined(__ANDROID__)
    // What SDL would answer, without loading SDL into a run that has no window.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Empty means unknown; Root() then skips the candidates beside the executable.
    return ec ? fs::path() : exe.parent_path();
#else
    std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
    return base ? fs::path(base.get()) : fs::path();
#endif
}

// Asked on every read: the program does not move while it runs.
const fs::path& ExecutableFolder() {
    static const fs::path folder = FindExecutableFolder();
    return folder;
}

// Owns one descriptor, so each early return in ReadRegularFile closes it. Copying is off because
// two owners would close it twice; the -1 of a failed open is left alone.
struct FileHandle {
    explicit FileHandle(int f) : fd(f) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

// Looks at the text only, not the disk. A NUL is refused because open() would stop there:
// "a.json\0.png" would read a.json. Parts are compared whole, so "a..b" passes while "a/../b" does
// not.
bool IsSafeRelative(std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) {
        return false;
    }
    fs::path path(relative);
    // Joining an absolute path with / drops the left side, so Root() would be ignored.
    if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
        return false;
    }
    for (const fs::path& part : path) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

fs::path Assets::Root() {
    if (const char* env = std::getenv("RARAVEDU_ASSETS"); env != nullptr && *env != '\0') {
        if (IsFolder(env)) {
            return fs::path(env);
        }
        // Root() runs on every read: say it once per value, not once per file.
        static std::mutex warning;  // reads come from workers too
        static std::string warnedFor;
        const std::lock_guard<std::mutex> lock(warning);
        // Only the latest bad value is remembered: going from A to B and back to A warns three
        // times.
        if (warnedFor != env) {
            warnedFor = env;
            LogWarning("<ASSETS> RARAVEDU_ASSETS=", env, " is not a folder; looking elsewhere");
        }
    }
    const fs::path& exe = ExecutableFolder();
    if (!exe.empty()) {
        for (const fs::path& candidate : {exe / "assets", exe / ".." / "assets"}) {
            if (IsFolder(candidate)) {
                return candidate.lexically_normal();
            }
        }
    }
    fs::path source = fs::path(RARAVEDU_SOURCE_DIR) / "assets";
    if (!IsFolder(source)) {
        static std::atomic<bool> logged = false;
        // exchange returns the old value, so just one thread sees false and logs.
        if (!logged.exchange(true)) {
            LogError("<ASSETS> No assets folder found (set RARAVEDU_ASSETS); trying ",
                     source.string());
        }
    }
    return source;
}

fs::path Assets::Path(std::string_view relative) {
    if (!IsSafeRelative(relative)) {
        LogError("<ASSETS> Refused asset path \"", relative, "\"");
        return {};
    }
    return Root() / fs::path(relative);
}

bool Assets::ReadText(std::string_view relative, std::string& out, std::string& error) {
    fs::path file = Path(relative);
    if (file.empty()) {
        error = Str("\"", relative, "\": not a valid asset path");
        return false;
    }
    return ReadRegularFile(file, out, error);
}

bool Assets::ReadRegularFile(const fs::path& file, std::string& out, std::string& error) {
    // Non-blocking, so a FIFO or a device in place of a file cannot hang start-up.
    const FileHandle handle(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const int fd = handle.fd;
    if (fd < 0) {
        error = Str(file.string(), ": cannot read: ", std::strerror(errno));
        return false;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = Str(file.string(), ": not a regular file");
        return false;
    }
    if (info.st_size > kMaxFileBytes) {
        error = Str(file.string(), ": larger than ", kMaxFileBytes, " bytes");
        return false;
    }
    std::string text;
    char buf[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = Str(file.string(), ": read error: ", std::strerror(errno));
            return false;
        }
        if (got == 0) {
            break;
        }
        text.append(buf, static_cast<size_t>(got));
        // Checked again because the file can grow after fstat; text overshoots the limit by at
        // most one buffer.
        if (static_cast<long>(text.size()) > kMaxFileBytes) {
            error = Str(file.string(), ": larger than ", kMaxFileBytes, " bytes");
            return false;
        }
    }
    // Set only after a complete read, so a failure leaves the caller's string as it was.
    out = std::move(text);
    return true;
}

}  // namespace rv
