// The build list: which scene each build index opens. Index 0 is the loader,
// index 1 the tutorial, every further index one more map. Read from
// assets/build.json; each entry names a kind of scene the game knows how to
// assemble.
#pragma once

#include "platform/scene/Scene.h"

#include <string>
#include <vector>

namespace rv {

class BuildList {
public:
    // Reads and checks the list; false with a message naming the file, the
    // place and the problem when it cannot be used.
    [[nodiscard]] static bool Load(std::vector<SceneDefinition>& out, std::string& error);
    // Record i of the map list belongs to build index i + 1: the list needs
    // exactly one record per map scene. False with a message otherwise.
    [[nodiscard]] static bool MatchesMapRecords(size_t sceneCount, size_t records,
                                                std::string& error);
    // The map file of each build index ("" for the loader), from the same
    // list; false with a message when it cannot be read.
    [[nodiscard]] static bool Files(std::vector<std::string>& out, std::string& error);
    [[nodiscard]] static bool Parse(const std::string& fileName, const std::string& text,
                                    std::vector<SceneDefinition>& out, std::string& error);
};

}  // namespace rv
