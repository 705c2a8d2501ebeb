/*
 * Turns a texture into a cached grey copy with its alpha unchanged.
 */
#include "platform/ui/GrayscaleTextures.h"

#include "platform/ui/UiSprites.h"

#include <cmath>

namespace rv {

float Luminance(float r, float g, float b) {
    return 0.299f * r + 0.587f * g + 0.114f * b;
}

const UiTexture* GrayscaleTextures::Get(const UiTexture* source) {
    if (!source) {
        return nullptr;
    }
    UiSprites::EnsurePixels(source);
    Copy& copy = copies_[source];
    if (copy.texture && copy.sourceVersion == source->version &&
        copy.texture->width == source->width && copy.texture->height == source->height) {
        return copy.texture.get();
    }
    if (!copy.texture) {
        copy.texture = std::make_unique<UiTexture>();
    }
    // The UiTexture object is reused for a remake, so pointers returned earlier show the new
    // pixels.
    UiTexture& t = *copy.texture;
    t.width = source->width;
    t.height = source->height;
    t.linearFilter = source->linearFilter;
    t.rgba = source->rgba;
    for (size_t i = 0; i + 3 < t.rgba.size(); i += 4) {
        const float y = Luminance(t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]);
        // The weights sum to 1, so the result stays within 0 to 255; pure red gives 76.245,
        // rounded to 76.
        const auto v = static_cast<uint8_t>(std::lround(y));
        t.rgba[i] = t.rgba[i + 1] = t.rgba[i + 2] = v;
    }
    // The raised version marks the copy's pixels as changed.
    ++t.version;
    copy.sourceVersion = source->version;
    return &t;
}

}  // namespace rv
