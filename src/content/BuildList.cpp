#include "content/BuildList.h"

#include "content/LoaderScene.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "platform/resources/Assets.h"

#include <memory>

#include <nlohmann/json.hpp>

namespace rv {
namespace {

using BuildFn = std::function<void(Scene&)>;

bool KindBuilder(const std::string& kind, BuildFn& out) {
    if (kind == "loader") {
        out = BuildLoaderScene;
        return true;
    }
    return false;
}

}  // namespace

bool BuildList::Parse(const std::string& fileName, const std::string& text,
                      std::vector<SceneDefinition>& out, std::string& error) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = fileName + ": " + e.what();
        return false;
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array() ||
        doc["scenes"].empty()) {
        error = fileName + ": needs a non-empty array \"scenes\"";
        return false;
    }
    std::vector<SceneDefinition> scenes;
    for (size_t i = 0; i < doc["scenes"].size(); ++i) {
        const auto& s = doc["scenes"][i];
        const std::string where = fileName + ": scenes[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
            !s.contains("kind") || !s["kind"].is_string()) {
            error = where + " needs string fields \"name\" and \"kind\"";
            return false;
        }
        SceneDefinition def;
        def.name = s["name"].get<std::string>();
        if (s["kind"] == "map") {
            // Map files are read and checked now, so a broken one stops start-up.
            if (!s.contains("file") || !s["file"].is_string()) {
                error = where + ": a map needs a string field \"file\"";
                return false;
            }
            auto map = std::make_shared<MapDefinition>();
            if (!MapFile::Load(s["file"].get<std::string>(), *map, error)) {
                return false;
            }
            def.build = [map](Scene& scene) { BuildMapScene(scene, *map); };
        } else if (!KindBuilder(s["kind"].get<std::string>(), def.build)) {
            error = where + ": unknown scene kind \"" + s["kind"].get<std::string>() + "\"";
            return false;
        }
        scenes.push_back(std::move(def));
    }
    if (scenes.front().name != "Loader") {
        error = fileName + ": build index 0 must be the loader";
        return false;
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
    if (!Assets::ReadText("build.json", text, error)) {
        return false;
    }
    return Parse(Assets::Path("build.json").string(), text, out, error);
}

}  // namespace rv
