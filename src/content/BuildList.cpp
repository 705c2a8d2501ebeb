/*
 * Turns the JSON build list into scene definitions, one per build index. Load fetches the text and
 * passes it to Parse, which checks the entries in order, loads the named maps on several threads
 * and binds each loaded map into its scene's build function. Files reads the same list but only
 * collects the map file names, and MatchesMapRecords compares counts. Failures come back as false
 * with a message, and the output list is replaced only on success.
 */
#include "content/BuildList.h"

#include "content/LoaderScene.h"
#include "content/MapFile.h"
#include "content/MapScene.h"
#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"
#include "progress/Balls.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace rv {
namespace {

// Shared by Load and Files; the message in MatchesMapRecords spells the name out again, so a
// rename has to touch both.
constexpr std::string_view kFile = "build.json";

// Reads one entry's fields: index 0 is the loader, every further one a map,
// whose file is read and checked later (ParseMaps) so a broken map stops
// start-up.
bool ReadScene(JsonReader& r, const nlohmann::json& entry, const std::string& at, size_t index,
               SceneDefinition& out, std::string& mapFile) {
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
        // An unknown kind gets the list of valid ones; a valid kind in the wrong place, such as a
        // map at index 0, gets the ordering rule instead.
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
    // Stays empty for the loader, which is how ParseMaps and Parse tell that an entry has no map.
    // A map's build function is still unset here; Parse binds it after loading.
    mapFile = file;
    return true;
}

// Job i belongs to list entry i. The map is held by shared_ptr because the build function made
// from it outlives the job.
struct MapJob {
    std::string file;
    std::shared_ptr<MapDefinition> map = std::make_shared<MapDefinition>();
    std::string error;
    bool ok = false;
};

// Map files are read and checked on a few threads: parsing them all is most
// of start-up's own work, and each is independent of the others.
void ParseMaps(std::vector<MapJob>& jobs) {
    static_cast<void>(Balls::Shared());  // loaded, or warned about, before the threads read it
    // Each index is handed out once, so no two threads touch the same job and the results need no
    // lock.
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].file.empty()) {
                jobs[i].ok = MapFile::Load(jobs[i].file, *jobs[i].map, jobs[i].error);
            }
        }
    };
    // At most four threads, and no more than there are jobs: 8 cores and 3 jobs give 3, the caller
    // plus two helpers. hardware_concurrency may return 0, hence the minimum of 1.
    const size_t threads =
        std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), jobs.size()});
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(work);
    }
    work();
    // The helpers use jobs and next by reference, so they must finish before this function returns
    // and before Parse reads the results.
    for (std::thread& h : helpers) {
        h.join();
    }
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
    // Must come before root["scenes"]: on a const json object, operator[] requires the key to
    // exist.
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
    // Every entry's fields up to the first that is wrong, then the map files
    // before it; the first entry in the list with a problem is the one reported.
    std::vector<SceneDefinition> scenes(root["scenes"].size());
    std::vector<MapJob> maps(scenes.size());
    // The list size stands for "none wrong"; any other value ends the loop.
    size_t wrong = scenes.size();
    for (size_t i = 0; i < scenes.size() && wrong == scenes.size(); ++i) {
        if (!ReadScene(r, root["scenes"][i], JsonReader::Child(at, i), i, scenes[i],
                       maps[i].file)) {
            wrong = i;
        }
    }
    // With entry 3 of 5 wrong, only jobs 0 to 2 remain, so a broken map at 1 is reported ahead of
    // entry 3.
    maps.resize(wrong);
    ParseMaps(maps);
    for (size_t i = 0; i < maps.size(); ++i) {
        if (!maps[i].file.empty() && !maps[i].ok) {
            // A separate reader, because r may already hold the error of a later entry.
            JsonReader first(file);
            first.Fail(JsonReader::Child(JsonReader::Child(at, i), "file"),
                       Str("cannot be used: ", maps[i].error));
            error = first.Error();
            return false;
        }
        if (!maps[i].file.empty()) {
            // Captured by value, the pointer keeps the map alive as long as the build function,
            // which can run again without rereading the file.
            std::shared_ptr<MapDefinition> map = maps[i].map;
            scenes[i].build = [map](Scene& scene) { BuildMapScene(scene, *map); };
        }
    }
    if (wrong < scenes.size()) {
        error = r.Error();
        return false;
    }
    out = std::move(scenes);
    return true;
}

bool BuildList::MatchesMapRecords(size_t sceneCount, size_t records, std::string& error) {
    // The loader has no record, so 5 scenes need 4 records. The test for 0 keeps the unsigned
    // subtraction from wrapping to a huge number.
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
        // An entry without a usable file name still adds "", so position i stays build index i.
        out.push_back(named ? entry["file"].get<std::string>() : "");
    }
    return true;
}

}  // namespace rv
