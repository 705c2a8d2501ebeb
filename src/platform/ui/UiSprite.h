// A picture for an Image: a region of a UiTexture in texture coordinates
// (0..1, origin bottom-left), its natural size in pixels and, for sliced
// drawing, the widths of its fixed borders in pixels. Also the material an
// Image draws with (a tint and a grayscale switch for locked items).
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace rv {

struct UiSprite {
    const UiTexture* texture = nullptr;  // none draws plain colour
    UiRect uv{0, 0, 1, 1};
    Vec2 size{0};    // pixels; zero means "use the texture region's size"
    Vec4 border{0};  // left, bottom, right, top in pixels

    [[nodiscard]] bool valid() const { return texture != nullptr; }
    // Natural size in pixels: `size`, or the pixel size of the uv region.
    [[nodiscard]] Vec2 PixelSize() const {
        if (size.x > 0 && size.y > 0) {
            return size;
        }
        if (!texture) {
            return Vec2(0);
        }
        return {uv.width * static_cast<float>(texture->width),
                uv.height * static_cast<float>(texture->height)};
    }
};

struct UiMaterial {
    Color tint{1, 1, 1, 1};
    bool grayscale = false;  // draws the picture and colour in shades of grey

    friend bool operator==(const UiMaterial&, const UiMaterial&) = default;
};

}  // namespace rv
