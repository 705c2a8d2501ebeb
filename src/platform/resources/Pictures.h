// Pictures loaded by path, as a texture (3D surfaces, world sprites) or as
// an interface picture. A path whose first folder has a registered maker is
// drawn in code by it (the game's own logo frames, for instance); any other
// is read from assets/<path>.png. A picture that is not there gives none,
// quietly: callers may probe frame numbers. Pictures are made on each load
// and not kept, so a long frame animation holds one frame at a time.
#pragma once

#include "platform/render/PixelImage.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiDrawList.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rv {

class Pictures {
public:
    Pictures() = delete;

    // Draws the picture of `path` into `out` (rows top to bottom, RGBA);
    // false when it has no such picture.
    using Maker = std::function<bool(std::string_view path, PixelImage& out)>;
    // Makes every path under `folder` (no slashes); replaces an earlier maker.
    static void Register(std::string folder, Maker maker);
    static void Unregister(std::string_view folder);

    // False, quietly, when nothing has that picture.
    [[nodiscard]] static bool Load(std::string_view path, PixelImage& out);
    [[nodiscard]] static TexturePtr LoadTexture(std::string_view path);
    [[nodiscard]] static std::shared_ptr<UiTexture> LoadUiTexture(std::string_view path);
};

}  // namespace rv
