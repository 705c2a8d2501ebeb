// Internal to the navigation module: baked tile layers kept on disk, so a
// scene whose static geometry has not changed skips the Recast build.
//
// A file is named by a hash of everything the bake depends on (the build
// input's triangles, areas and solid boxes, the build settings, the layer
// format), so a changed map or setting simply misses. Files end in a
// checksum; one that is cut short, altered or not ours reads as damaged.
// Writes go to a temporary file renamed over the target, so a crash leaves
// the old file or the new one. A file's modification time is its last use:
// reading it touches it, and pruning goes by it.
#pragma once

#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/detail/NavMeshData.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace rv::detail {

[[nodiscard]] uint64_t BakeKey(const NavMeshBuildInput& input, const NavMeshSettings& settings);
// The cache file of `key` inside `folder`.
[[nodiscard]] std::filesystem::path BakeFile(const std::filesystem::path& folder, uint64_t key);

enum class BakeRead { Missing, Loaded, Damaged };
// Reads the file written for `key`; on Damaged, `why` says what is wrong.
[[nodiscard]] BakeRead ReadBake(const std::filesystem::path& file, uint64_t key, BakedMesh& out,
                                std::string& why);
// False, with `why`, when the folder or file cannot be written; nothing
// half-written is left behind.
bool WriteBake(const std::filesystem::path& file, uint64_t key, const BakedMesh& baked,
               std::string& why);

// Marks the file as used now.
void TouchBake(const std::filesystem::path& file);

struct BakePruning {
    int keep = 64;                       // files, beyond the whole campaign's
    std::chrono::hours maxAge{24 * 30};  // unused this long: removed
    std::chrono::minutes busy{60};       // used this recently: never removed
    std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now();
};
// Removes the cache files of `folder` unused for longer than maxAge, then
// the least recently used past `keep`, and temporaries a crashed write left
// behind; never `inUse` nor a file used within `busy` (another run may be
// reading it). Only names this cache writes are looked at. Returns how many
// files went.
int PruneBakes(const std::filesystem::path& folder, const std::filesystem::path& inUse,
               const BakePruning& pruning = {});

}  // namespace rv::detail
