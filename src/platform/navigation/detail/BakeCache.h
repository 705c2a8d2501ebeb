// Internal to the navigation module: baked tile layers kept on disk, so a
// scene whose static geometry has not changed skips the Recast build.
//
// A file is named by a hash of everything the bake depends on (the build
// input's triangles, areas and solid boxes, the build settings, the layer
// format), so a changed map or setting simply misses. Files end in a
// checksum; one that is cut short, altered or not ours reads as damaged.
// Writes go to a temporary file renamed over the target, so a crash leaves
// the old file or the new one.
#pragma once

#include "platform/navigation/NavMeshBuildInput.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/detail/NavMeshData.h"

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

}  // namespace rv::detail
