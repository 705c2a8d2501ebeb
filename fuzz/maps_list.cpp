// The map list: an accepted list fits the "MAPS" string and holds star codes.
#include "FuzzCheck.h"

#include "progress/Maps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using rv::fuzz::Require;
    rv::fuzz::Quiet();
    rv::Maps list;
    // One record with a marker name plays the part of an earlier list, so a refusal that cleared,
    // lengthened or overwrote it would show.
    list.maps.resize(1);
    list.maps[0].name = "untouched";
    std::string error;
    if (!rv::Maps::Parse("fuzz.json", rv::fuzz::Text(data, size), list, error)) {
        rv::fuzz::RequireClearMessage(error, "fuzz.json:");
        Require(list.maps.size() == 1 && list.maps[0].name == "untouched",
                "a refused list changes nothing");
        return 0;
    }
    Require(!list.maps.empty() && list.maps.size() <= rv::Maps::kMaxMaps,
            "one to kMaxMaps records");
    for (const rv::MapInfo& map : list.maps) {
        Require(rv::Maps::IsStarCode(map.stars), "every record holds a star code");
        // Checked in both directions: 0 stars must mean unavailable, 1 or more available.
        Require(map.available == (map.stars > 0), "available follows the stars");
        // A NaN fails as well, since both comparisons are then false.
        Require(map.nota >= 0 && map.nota <= 1, "the star strip fill is 0 to 1");
        Require(map.price >= 0, "prices are not negative");
    }
    return 0;
}
