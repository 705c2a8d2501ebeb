// Each map's picture and icon for the map list, drawn from the map scene
// itself: an overview camera takes a high three-quarter view of the whole
// arena into an off-screen picture. Pictures are kept as PNG files in the
// data folder (MapPictures/<name>-<key>.png, the key being a hash of the map
// file's text), so each is drawn once and again only when its map file
// changes or the file on disk is missing or damaged. Once checked they are
// registered with UiSprites under the map list's `image` and `icon` names.
// Without a GPU (headless) nothing is drawn or registered.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/PixelImage.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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
    // kept pictures that are up to date are registered and no scene loads.
    static void Refresh(Scene& scene, bool draw = true);
    // Draws every map's picture and icon into `folder` as <image>.png and
    // <icon>.png, cache or not, then loads the first map again; false with
    // a message when a map cannot be drawn or written.
    static bool WriteAll(Scene& scene, const std::filesystem::path& folder, std::string& error);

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
