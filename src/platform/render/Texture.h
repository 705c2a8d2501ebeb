// A picture on the CPU in 8-bit RGBA, rows bottom to top (GL order), plus
// generators for the game's procedural surfaces (drawn at the first look at
// their pixels, so a run that never draws never pays for them). The renderer uploads it
// when first drawn and again when `version()` changes; call Touch() after
// editing the pixels.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rv {

class Texture {
public:
    Texture();
    // Filled with `fill`; sizes below 1 become 1.
    Texture(int width, int height, Color fill = {});

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] const std::vector<uint8_t>& pixels() const {
        Draw();
        return pixels_;
    }
    [[nodiscard]] std::vector<uint8_t>& pixels() {
        Draw();
        return pixels_;
    }
    // Out-of-range coordinates are clamped to the edge.
    [[nodiscard]] Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

    bool linearFilter = true;
    bool repeat = true;  // wrap uvs; false clamps them
    bool mipmaps = true;

    void Touch() { ++version_; }
    [[nodiscard]] uint64_t id() const { return id_; }
    [[nodiscard]] uint64_t version() const { return version_; }

    // Procedural pictures.
    [[nodiscard]] static std::shared_ptr<Texture> Checker(int size, int cells, Color a, Color b);
    // Vertical ramp from `bottom` (row 0) to `top`.
    [[nodiscard]] static std::shared_ptr<Texture> Gradient(int width, int height, Color bottom,
                                                           Color top);
    // Smooth value noise between `a` and `b`; the same seed draws the same picture,
    // and the picture tiles.
    [[nodiscard]] static std::shared_ptr<Texture> Noise(int size, float frequency, Color a, Color b,
                                                        uint32_t seed = 1);

private:
    // Runs a generator's drawing once, before anything reads or writes the
    // pixels (textures are made with make_shared, never const themselves).
    void Draw() const {
        if (draw_) {
            auto draw = std::move(draw_);
            draw_ = nullptr;
            draw(const_cast<Texture&>(*this));
        }
    }

    mutable std::function<void(Texture&)> draw_;
    uint64_t id_;
    uint64_t version_ = 1;
    int width_ = 1;
    int height_ = 1;
    std::vector<uint8_t> pixels_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace rv
