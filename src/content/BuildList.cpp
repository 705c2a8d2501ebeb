#include "content/BuildList.h"

#include "content/LoaderScene.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"

#include <limits>
#include <memory>

namespace rv {
namespace {

constexpr std::string_view kFile = "build.json";

// Reads one entry: index 0 is the loader, every further one a map, whose
// file is read and checked now so a broken map stops start-up.
bool ReadScene(JsonReader& r, const nlohmann::json& entry, const std::string& at, size_t index,
               SceneDefinition& out) {
    if (!r.Object(entry, at, {"name", "kind", "file"})) {
        return false;
    }
    std::string kind;
    std::string file;
    if (!r.String(entry, at, "name", out.name) || !r.String(entry, at, "kind", kind) ||
        !r.String(entry, at, "file", file)) {
        return false;
    }
    if (out.name.empty()) {
        r.Fail(JsonReader::Child(at, "name"), "needs a non-empty name");
        return false;
    }
    const std::string wanted = index == 0 ? "loader" : "map";
    if (kind != wanted) {
        r.Fail(JsonReader::Child(at, "kind"),
               kind.empty() || (kind != "loader" && kind != "map")
                   ? Str("must be \"loader\" or \"map\", found \"", kind, "\"")
                   : Str("must be \"", wanted, "\": build index 0 is the loader, every further ",
                         "index a map"));
        return false;
    }
    if (kind == "loader") {
        if (!file.empty()) {
            r.Fail(JsonReader::Child(at, "file"), "is only for map scenes");
            return false;
        }
        out.build = BuildLoaderScene;
        return true;
    }
    if (file.empty()) {
        r.Fail(at, "a map needs a string field \"file\"");
        return false;
    }
    auto map = std::make_shared<MapDefinition>();
    std::string error;
    if (!MapFile::Load(file, *map, error)) {
        r.Fail(JsonReader::Child(at, "file"), Str("cannot be used: ", error));
        return false;
    }
    out.build = [map](Scene& scene) { BuildMapScene(scene, *map); };
    return true;
}

}  // namespace

bool BuildList::Parse(const std::string& fileName, const std::string& text,
                      std::vector<SceneDefinition>& out, std::string& error) {
    JsonFile file;
    if (!file.Parse(fileName, text, error)) {
        return false;
    }
    JsonReader r(file);
    const nlohmann::json& root = file.Root();
    if (!r.Object(root, "", {"scenes"})) {
        error = r.Error();
        return false;
    }
    if (!root.contains("scenes")) {
        r.Fail("", "needs a list \"scenes\"");
        error = r.Error();
        return false;
    }
    // The loader and at least one map: a build without a map has nothing to play.
    const std::string at = JsonReader::Child("", "scenes");
    if (!r.Array(root["scenes"], at, 2, std::numeric_limits<size_t>::max())) {
        error = r.Error();
        return false;
    }
    std::vector<SceneDefinition> scenes(root["scenes"].size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!ReadScene(r, root["scenes"][i], JsonReader::Child(at, i), i, scenes[i])) {
            error = r.Error();
            return false;
        }
    }
    out = std::move(scenes);
    return true;
}

bool BuildList::MatchesMapRecords(size_t sceneCount, size_t records, std::string& error) {
    const size_t mapScenes = sceneCount > 0 ? sceneCount - 1 : 0;
    if (records == mapScenes) {
        return true;
    }
    error = Assets::Path("maps.json").string() + ": has " + std::to_string(records) +
            " map records but " + Assets::Path("build.json").string() + " has " +
            std::to_string(mapScenes) + " map scenes; they must match one to one";
    return false;
}

bool BuildList::Load(std::vector<SceneDefinition>& out, std::string& error) {
    std::string text;
    if (!Assets::ReadText(kFile, text, error)) {
        return false;
    }
    try {
        return Parse(Assets::Path(kFile).string(), text, out, error);
    } catch (const std::exception& e) {
        // The readers catch what the library throws; this is the last guard.
        error = Str(Assets::Path(kFile).string(), ": cannot be read: ", e.what());
        return false;
    }
}

bool BuildList::Files(std::vector<std::string>& out, std::string& error) {
    std::string text;
    JsonFile file;
    if (!Assets::ReadText(kFile, text, error) ||
        !file.Parse(Assets::Path(kFile).string(), text, error)) {
        return false;
    }
    const nlohmann::json& root = file.Root();
    if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) {
        error = Str(Assets::Path(kFile).string(), ": needs a list \"scenes\"");
        return false;
    }
    out.clear();
    for (const nlohmann::json& entry : root["scenes"]) {
        const bool named = entry.is_object() && entry.contains("file") && entry["file"].is_string();
        out.push_back(named ? entry["file"].get<std::string>() : "");
    }
    return true;
}

}  // namespace rv
