/*
 * Turns a caller's relative path into a file under one root folder and replaces that file's
 * contents in a single step. WriteFile drives the rest: Resolve checks the path as text,
 * StaysInside then checks where its folder really lies on disk, and only after both are folders
 * made and bytes written. The bytes reach a temporary neighbour first, which is synced and then
 * renamed over the target. Refusals and errors are logged and come back as false or nullopt.
 */
#include "platform/app/DataFiles.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace rv {
namespace fs = std::filesystem;
namespace {

// Printable form of a caller's path for the log.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // Control bytes become '?' so a newline in a path cannot split the log line; bytes from
        // 0x80 up pass through, which keeps UTF-8 names readable.
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: if 6 of 10 are taken, the next round starts at
        // offset 6 and asks for 4. An interrupted call leaves `done` as it was and is retried.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is recorded in the folder, not in the file, so the folder needs its own fsync to make
// the new name durable. Failure is ignored because the file is already in place.
void SyncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

DataFiles::DataFiles(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> DataFiles::Resolve(std::string_view relativePath) const {
    auto refuse = [&](const char* why) -> std::optional<fs::path> {
        LogError("<APP> refused file path '", Printable(relativePath), "': ", why);
        return std::nullopt;
    };
    if (relativePath.empty()) {
        return refuse("empty");
    }
    // The system calls stop at the first NUL, so they would open a shorter name than the one
    // checked here.
    if (relativePath.find('\0') != std::string_view::npos) {
        return refuse("contains a NUL character");
    }
    fs::path relative(relativePath);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
        return refuse("absolute paths are not allowed");
    }
    bool namesSomething = false;
    for (const fs::path& part : relative) {
        if (part == "..") {
            return refuse("\"..\" is not allowed");
        }
        // "." and "./" leave this false. "shots/" passes, as "shots" is a name, and WriteFile
        // refuses it later for lacking a filename.
        namesSomething |= !part.empty() && part != ".";
    }
    if (!namesSomething) {
        return refuse("names the data folder itself");
    }
    return (root_ / relative).lexically_normal();
}

bool DataFiles::StaysInside(const fs::path& target) const {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(root_, ec);
    if (ec) {
        return false;
    }
    // Resolves every symbolic link on the way that already exists.
    fs::path parent = fs::weakly_canonical(target.parent_path(), ec);
    if (ec) {
        return false;
    }
    // Compares whole components, so "/data2" does not count as inside "/data". A root ending in a
    // slash has an empty last component, which the parent need not match.
    auto [r, p] = std::mismatch(root.begin(), root.end(), parent.begin(), parent.end());
    return r == root.end() || (std::next(r) == root.end() && r->empty());
}

bool DataFiles::WriteFile(std::string_view relativePath,
                          std::span<const std::uint8_t> bytes) const {
    std::optional<fs::path> target = Resolve(relativePath);
    if (!target) {
        return false;
    }
    if (!target->has_filename()) {
        LogError("<APP> refused file path '", Printable(relativePath), "': names a folder");
        return false;
    }
    // Must come before create_directories, which would otherwise make folders on the far side of a
    // link.
    if (!StaysInside(*target)) {
        LogError("<APP> refused file path '", Printable(relativePath),
                 "': leads out of the data folder");
        return false;
    }
    std::error_code ec;
    fs::create_directories(target->parent_path(), ec);
    if (ec) {
        LogError("<APP> cannot create folder ", target->parent_path().string(), ": ", ec.message());
        return false;
    }

    static std::atomic<unsigned> counter{0};
    fs::path temp =
        target->parent_path() / Str(".", target->filename().string(), ".tmp-",
                                    static_cast<long>(getpid()), "-", counter.fetch_add(1));
    // O_EXCL fails on a name that already exists; the process id and the counter keep concurrent
    // writers on separate names.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogError("<APP> cannot write ", target->string(), ": ", std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    // close stands first so that the descriptor is released even when writing has already failed.
    ok = (close(fd) == 0) && ok;
    if (ok && std::rename(temp.c_str(), target->c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        LogError("<APP> cannot write ", target->string(), ": ", std::strerror(error));
        return false;
    }
    SyncFolder(target->parent_path());
    return true;
}

}  // namespace rv
