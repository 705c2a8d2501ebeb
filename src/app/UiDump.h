// What a player can see or press on the interface, as JSON lines: one per
// visible element in draw order, with its panel (the canvas child it belongs
// to), kind ("button", "text" or "image"), text (a button's is its
// caption), rectangle in screen pixels (origin bottom-left, y up) and
// whether a tap would press it. A button's own picture and caption are the
// button's line, not lines of their own. Elements that are switched off,
// fully transparent, empty or off the screen are left out.
#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace rv {

class Scene;

[[nodiscard]] std::vector<nlohmann::ordered_json> DumpUi(const Scene& scene);

}  // namespace rv
