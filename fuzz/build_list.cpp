// The build list: an accepted list starts at the loader and has a map to play.
#include "FuzzCheck.h"

#include "content/BuildList.h"

// Loads the ball list once, before any input runs, because maps name ball kinds that are checked
// against it. Each input is then parsed as a build list, and either the refusal or the accepted
// scenes are checked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rv::fuzz::Quiet();
    rv::fuzz::LoadShippedBalls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using rv::fuzz::Require;
    // One marker scene shows whether a refused parse touched the output.
    std::vector<rv::SceneDefinition> scenes(1);
    scenes[0].name = "untouched";
    std::string error;
    if (!rv::BuildList::Parse("fuzz.json", rv::fuzz::Text(data, size), scenes, error)) {
        rv::fuzz::RequireClearMessage(error, "fuzz.json:");
        Require(scenes.size() == 1 && scenes[0].name == "untouched",
                "a refused list changes nothing");
        return 0;
    }
    Require(scenes.size() >= 2, "the loader and at least one map");
    for (const rv::SceneDefinition& scene : scenes) {
        // An empty builder converts to false, and calling it would throw.
        Require(!scene.name.empty() && static_cast<bool>(scene.build),
                "every scene has a name and a builder");
    }
    return 0;
}
