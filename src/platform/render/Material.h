// How a surface is drawn: colour, an optional main texture and one of a few
// shading variants. Materials are shared by pointer; swapping a renderer's
// material (the game's random looks) is assigning another pointer, and
// renderers that share mesh and material are drawn in one instanced batch.
// Colours are linear 0..1 floats; alpha is used by Transparent and Water.
#pragma once

#include "platform/render/Texture.h"

#include <memory>
#include <string>

namespace rv {

enum class MaterialKind {
    Lit,          // sun, ambient, shadows and fog
    Unlit,        // flat colour and texture, fog only
    Transparent,  // lit, alpha-blended, drawn after opaque surfaces far to near
    Water,        // transparent, with moving waves and a tint that drifts over time
};

class Material {
public:
    Material() = default;
    explicit Material(std::string name, Color color = {}, MaterialKind kind = MaterialKind::Lit)
        : name(std::move(name)), color(color), kind(kind) {}

    std::string name;
    Color color{};
    TexturePtr mainTexture;   // null draws plain colour
    Vec2 textureScale{1, 1};  // uv repeats
    MaterialKind kind = MaterialKind::Lit;
    float specular = 0.15f;      // strength of the sun's highlight, 0..1
    float shininess = 24.0f;     // highlight tightness
    Color emission{0, 0, 0, 0};  // added after lighting
    bool receiveShadows = true;
    // Water only: the second tint the colour drifts towards, wave height in
    // metres and wave speed in cycles per second.
    Color waterTint{0.1f, 0.45f, 0.6f, 0.75f};
    float waveHeight = 0.05f;
    float waveSpeed = 0.5f;

    [[nodiscard]] bool blended() const {
        return kind == MaterialKind::Transparent || kind == MaterialKind::Water;
    }

    // A new material with the same settings, for per-object tweaks.
    [[nodiscard]] std::shared_ptr<Material> Clone() const {
        return std::make_shared<Material>(*this);
    }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace rv
