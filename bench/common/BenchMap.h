// Bench fixtures in the game's own map format (bench/maps/*.json, kept out
// of the build list), read by the game's map parser.
#pragma once

#include "content/MapFile.h"

#include <string>

namespace rv::bench {

// Reads and parses the map file at `path`.
[[nodiscard]] bool ReadMapFile(const std::string& path, MapDefinition& out, std::string& error);

// Parses bench/maps/<file> of the source tree.
[[nodiscard]] bool LoadBenchMap(const std::string& file, MapDefinition& out, std::string& error);

// Keeps the map's first `count` enemy spawns; past the map's own, adds more
// on rings about the centre, on the floor and clear of the map's blocks.
void SetEnemyCount(MapDefinition& map, int count);

}  // namespace rv::bench
