// The map records, authored in assets/maps.json. Record i belongs to the map
// scene with build index i + 1 (build index 0 is the loader, so record 0 is
// the tutorial). stars is the map's star code: 0 locked, 1 open, 5, 7, 9
// completed with one, two, three stars. At most kMaxMaps records, one per
// character of the "MAPS" default. One shared list per run: edits to it in
// memory survive scene loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

struct MapInfo {
    std::string name = "Map";
    std::string image;  // picture on the map's selection button; empty for none
    std::string icon;   // picture name; empty for none
    int stars = 0;      // star code
    float nota = 0.0f;  // initial fill, 0 to 1, of the button's star strip
    int price = 100;
    bool available = false;  // stars above 0; recomputed whenever progress loads
};

class Maps {
public:
    static constexpr std::string_view kAssetPath = "maps.json";
    static constexpr size_t kMaxMaps = 33;

    std::vector<MapInfo> maps;

    // True for the codes a record can hold: 0, 1, 5, 7 and 9.
    [[nodiscard]] static bool IsStarCode(int code);

    // Reads and checks a list. On failure returns false, leaves out untouched
    // and error names the file, line, column and problem.
    [[nodiscard]] static bool Parse(std::string fileName, std::string text, Maps& out,
                                    std::string& error);
    [[nodiscard]] static bool LoadAsset(std::string_view relative, Maps& out, std::string& error);

    // Loads kAssetPath into the shared list the first time; later calls keep
    // the list as it is. False (with the message) when the file is unusable.
    [[nodiscard]] static bool LoadShared(std::string& error);
    // The shared list. Before a successful load it holds one open record
    // (the tutorial), and the mistake is logged once.
    [[nodiscard]] static Maps& Shared();
    // Replaces the shared list (tests and tools).
    static void SetShared(Maps list);
    // Forgets the shared list: the next LoadShared reads the file again.
    static void ForgetShared();
};

}  // namespace rv
