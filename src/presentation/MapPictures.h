// Each map's picture and icon for the map list, drawn from the map scene
// itself: an overview camera takes a high three-quarter view of the whole
// arena into an off-screen picture. Every picture file is named
// <name>-<key>.png, the key being a hash of the map file's text. The game
// ships them in assets/MapPictures (scripts/map-pictures draws them), so a
// fresh install draws nothing; a map whose shipped picture is missing, stale
// or damaged is drawn into the data folder's MapPictures instead, once, and
// again only when its map file changes or that file goes missing or bad.
// Once checked they are registered with UiSprites under the map list's
// `image` and `icon` names. Without a GPU (headless) nothing is drawn or
// registered.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/PixelImage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class Camera;
class Scene;

class MapPictures {
public:
    MapPictures() = delete;

    static constexpr int kImageWidth = 384;
    static constexpr int kImageHeight = 256;
    static constexpr int kIconSize = 128;

    // Brings every map's pictures up to date and registers them. Call it
    // once per run, between a map scene's build and its first frame: maps
    // that need drawing are loaded in turn, and the scene first loaded is
    // loaded again at the end if any other was. Without `draw` only the
    // pictures that are up to date are registered and no scene loads.
    // `shipped` is the folder of the pictures that come with the game.
    static void Refresh(Scene& scene, bool draw = true);
    static void Refresh(Scene& scene, bool draw, const std::filesystem::path& shipped);
    // Draws every map's picture and icon into `folder` under the names the
    // game looks for (other versions of them there are removed), then loads
    // the first map again; false with a message when a map cannot be drawn
    // or written.
    static bool WriteAll(Scene& scene, const std::filesystem::path& folder, std::string& error);
    // What is wrong with the pictures in `folder` for the maps of the build:
    // one line for each map picture missing, damaged or of the wrong size, and for
    // each picture file no map uses (a map file changed since it was drawn).
    // False with `error` when the maps cannot be listed.
    [[nodiscard]] static bool CheckFolder(const std::filesystem::path& folder,
                                          std::vector<std::string>& problems, std::string& error);
    // assets/MapPictures.
    [[nodiscard]] static std::filesystem::path ShippedFolder();

    // Cache key of a map file's text: 16 hex digits.
    [[nodiscard]] static std::string Key(std::string_view mapText);
    // Names that can become file names: letters, digits, '_' and '-'.
    [[nodiscard]] static bool UsableName(std::string_view name);
    // The arena's extent in the loaded scene: its walkable floors, up to
    // head height above the highest. False when it has none.
    [[nodiscard]] static bool ArenaBounds(const Scene& scene, Vec3& min, Vec3& max);
    // Puts `camera` (its object's pose and clip planes) where the box
    // min..max fills a picture of the given aspect, seen from high up, from
    // the south and a little west (more west when that lays a long arena
    // across a wide picture).
    static void FrameBox(Camera& camera, const Vec3& min, const Vec3& max, float aspect);
    // Draws the loaded scene's overview into a picture of width x height,
    // smoothed by drawing it twice as large first. False without a GPU.
    [[nodiscard]] static bool Draw(Scene& scene, int width, int height, PixelImage& out);
};

}  // namespace rv
