/*
 * Reads the JSON map list into checked records and manages the one shared copy. Parse collects
 * records in file order into a list of its own and replaces the caller's list only when the whole
 * file passed. ReadMap checks one record and works out its availability from the star code. The
 * shared functions pass through one SharedList, whose fallback is a single open record.
 */
#include "progress/Maps.h"

#include "platform/core/Log.h"
#include "platform/resources/Assets.h"
#include "platform/resources/JsonFile.h"
#include "platform/resources/JsonReader.h"
#include "progress/SharedList.h"

#include <limits>

namespace rv {
namespace {

Maps Fallback() {
    Maps list;
    MapInfo tutorial;
    // Code 1 means open, so available is set to match what ReadMap would derive from it.
    tutorial.stars = 1;
    tutorial.available = true;
    list.maps.push_back(tutorial);
    return list;
}

SharedList<Maps>& Instance() {
    static SharedList<Maps> shared(
        Fallback(), "<MAPS> Map list used before it was loaded; using the tutorial record only");
    return shared;
}

bool ReadMap(JsonReader& in, const nlohmann::json& value, const std::string& at, MapInfo& map) {
    if (!in.Object(value, at, {"name", "image", "icon", "stars", "nota", "price"})) {
        return false;
    }
    in.String(value, at, "name", map.name);
    in.String(value, at, "image", map.image);
    in.String(value, at, "icon", map.icon);
    // The whole int range is accepted at first, so that an integer such as 3 reaches the star code
    // test and gets the message listing the valid codes.
    if (in.Int(value, at, "stars", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
               map.stars) &&
        !Maps::IsStarCode(map.stars)) {
        in.Fail(JsonReader::Child(at, "stars"),
                Str("must be a star code (0, 1, 5, 7 or 9), found ", map.stars));
    }
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (in.Float(value, at, "nota", map.nota) && !(map.nota >= 0.0f && map.nota <= 1.0f)) {
        in.Fail(JsonReader::Child(at, "nota"), Str("must be from 0 to 1, found ", map.nota));
    }
    in.Int(value, at, "price", 0, std::numeric_limits<int>::max(), map.price);
    // Availability follows from the stars: code 0 gives a locked map, and 1, 5, 7 or 9 an
    // available one.
    map.available = map.stars > 0;
    return in.Ok();
}

}  // namespace

bool Maps::IsStarCode(int code) {
    return code == 0 || code == 1 || code == 5 || code == 7 || code == 9;
}

bool Maps::Parse(std::string fileName, std::string text, Maps& out, std::string& error) {
    JsonFile file;
    if (!file.Parse(std::move(fileName), std::move(text), error)) {
        return false;
    }
    JsonReader in(file);
    const nlohmann::json& root = file.Root();
    Maps parsed;
    if (in.Object(root, "", {"maps"}) && !root.contains("maps")) {
        in.Fail("", "must have a \"maps\" list");
    }
    // The Ok test guards root.at, which throws on a missing key. The list must hold from 1 to
    // kMaxMaps records.
    if (in.Ok() && in.Array(root.at("maps"), "/maps", 1, kMaxMaps)) {
        const nlohmann::json& list = root.at("maps");
        // Stops at the first bad record. Order matters, because a record's position ties it to its
        // map scene.
        for (size_t i = 0; i < list.size() && in.Ok(); ++i) {
            MapInfo map;
            if (ReadMap(in, list[i], JsonReader::Child("/maps", i), map)) {
                parsed.maps.push_back(std::move(map));
            }
        }
    }
    if (!in.Ok()) {
        error = in.Error();
        return false;
    }
    // Reached only when no problem was recorded, so a failed parse leaves the caller's list alone.
    out = std::move(parsed);
    return true;
}

bool Maps::LoadAsset(std::string_view relative, Maps& out, std::string& error) {
    std::string text;
    if (!Assets::ReadText(relative, text, error)) {
        return false;
    }
    return Parse(Assets::Path(relative).string(), std::move(text), out, error);
}

bool Maps::LoadShared(std::string& error) {
    return Instance().Load(error);
}

Maps& Maps::Shared() {
    return Instance().Get();
}

void Maps::SetShared(Maps list) {
    Instance().Set(std::move(list));
}

void Maps::ForgetShared() {
    Instance().Forget();
}

}  // namespace rv
