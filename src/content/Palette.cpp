/*
 * Supplies the materials and box mesh that scene pieces share, plus two helpers that walk an
 * object tree. Named surfaces come from a table of maker functions; a material is made on first
 * request and kept in a static cache, so later requests return the same pointer. Because of that
 * sharing, a caller that wants to alter a material for one object must clone it first.
 */
#include "content/Palette.h"

#include "platform/render/MeshGenerators.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"

#include <map>
#include <tuple>

namespace rv {
namespace palette {
namespace {

// Holds a function rather than a finished material, so listing or checking names creates no
// textures.
struct Named {
    const char* name;
    MaterialPtr (*make)();
};

// The makers below use this in two ways: a white tint over a coloured texture, as in Court, or a
// coloured tint over a pale grey texture, as in Wood. Keep to one of the two when adding a
// surface, so the colour is set in one place.
MaterialPtr Textured(const char* name, Color tint, TexturePtr texture, Vec2 scale,
                     float specular = 0.1f) {
    auto m = std::make_shared<Material>(name, tint);
    m->mainTexture = std::move(texture);
    m->textureScale = scale;
    m->specular = specular;
    return m;
}

MaterialPtr Court() {
    return Textured("Court", {1, 1, 1, 1},
                    Texture::Checker(256, 8, {0.93f, 0.56f, 0.27f, 1}, {0.88f, 0.5f, 0.23f, 1}),
                    {1, 1}, 0.2f);
}
// Goes through the Plain cache, so it is the same material as any other plain one with this colour
// and specular value.
MaterialPtr CourtLine() {
    return Plain({0.97f, 0.95f, 0.9f, 1}, 0.1f);
}
MaterialPtr CourtBlue() {
    return Textured("CourtBlue", {1, 1, 1, 1},
                    Texture::Checker(256, 8, {0.26f, 0.5f, 0.82f, 1}, {0.23f, 0.45f, 0.76f, 1}),
                    {1, 1}, 0.2f);
}
MaterialPtr Wall() {
    return Textured("Wall", {0.86f, 0.84f, 0.8f, 1},
                    Texture::Noise(128, 8, {0.82f, 0.82f, 0.82f, 1}, {1, 1, 1, 1}, 3), {1, 1});
}
MaterialPtr WallTrim() {
    return Plain({0.18f, 0.32f, 0.62f, 1}, 0.3f);
}
MaterialPtr Cover() {
    return Textured("Cover", {0.2f, 0.62f, 0.86f, 1},
                    Texture::Noise(64, 6, {0.85f, 0.85f, 0.85f, 1}, {1, 1, 1, 1}, 11), {1, 1},
                    0.35f);
}
MaterialPtr CoverRed() {
    return Textured("CoverRed", {0.9f, 0.3f, 0.28f, 1},
                    Texture::Noise(64, 6, {0.85f, 0.85f, 0.85f, 1}, {1, 1, 1, 1}, 12), {1, 1},
                    0.35f);
}
MaterialPtr CoverYellow() {
    return Textured("CoverYellow", {1.0f, 0.78f, 0.2f, 1},
                    Texture::Noise(64, 6, {0.85f, 0.85f, 0.85f, 1}, {1, 1, 1, 1}, 13), {1, 1},
                    0.35f);
}
MaterialPtr Ramp() {
    return Textured("Ramp", {0.62f, 0.66f, 0.7f, 1},
                    Texture::Checker(128, 16, {0.85f, 0.85f, 0.85f, 1}, {1, 1, 1, 1}), {1, 1});
}
MaterialPtr Wood() {
    return Textured("Wood", {0.76f, 0.52f, 0.3f, 1},
                    Texture::Noise(64, 4, {0.78f, 0.78f, 0.78f, 1}, {1, 1, 1, 1}, 7), {1, 1});
}
MaterialPtr Stone() {
    return Textured("Stone", {0.6f, 0.6f, 0.62f, 1},
                    Texture::Noise(128, 10, {0.75f, 0.75f, 0.75f, 1}, {1, 1, 1, 1}, 5), {1, 1});
}
MaterialPtr Grass() {
    return Textured("Grass", {1, 1, 1, 1},
                    Texture::Noise(128, 12, {0.33f, 0.58f, 0.27f, 1}, {0.4f, 0.66f, 0.32f, 1}, 9),
                    {1, 1}, 0.03f);
}
MaterialPtr Tile() {
    return Textured("Tile", {1, 1, 1, 1},
                    Texture::Checker(128, 8, {0.9f, 0.93f, 0.95f, 1}, {0.8f, 0.87f, 0.92f, 1}),
                    {1, 1}, 0.4f);
}
MaterialPtr Water() {
    return WaterSurface();
}

// The single list behind Surface, IsSurface and SurfaceNames; a row added here is known to all
// three. Names must match exactly, including case, and the first match wins, so keep them unique.
const Named kSurfaces[] = {
    {"court", Court},
    {"court_line", CourtLine},
    {"court_blue", CourtBlue},
    {"wall", Wall},
    {"wall_trim", WallTrim},
    {"cover", Cover},
    {"cover_red", CoverRed},
    {"cover_yellow", CoverYellow},
    {"ramp", Ramp},
    {"wood", Wood},
    {"stone", Stone},
    {"grass", Grass},
    {"tile", Tile},
    {"water", Water},
};

}  // namespace

MaterialPtr Surface(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a string. An
    // unknown name isn't stored, so it walks the table again on each request and ends in null.
    static std::map<std::string, MaterialPtr, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) {
        return it->second;
    }
    for (const Named& n : kSurfaces) {
        if (name == n.name) {
            MaterialPtr m = n.make();
            made.emplace(std::string(name), m);
            return m;
        }
    }
    return nullptr;
}

bool IsSurface(std::string_view name) {
    for (const Named& n : kSurfaces) {
        if (name == n.name) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> SurfaceNames() {
    std::vector<std::string> out;
    for (const Named& n : kSurfaces) {
        out.emplace_back(n.name);
    }
    return out;
}

MaterialPtr Plain(const Color& color, float specular) {
    static std::map<std::tuple<float, float, float, float, float>, MaterialPtr> made;
    // The key compares exact floats and includes the specular value: one colour at 0.1 and at 0.3
    // gives two materials.
    const auto key = std::make_tuple(color.r, color.g, color.b, color.a, specular);
    if (auto it = made.find(key); it != made.end()) {
        return it->second;
    }
    auto m = std::make_shared<Material>("Plain", color);
    m->specular = specular;
    // An alpha of 0.5 makes the material transparent, while 1 leaves it with the default kind.
    if (color.a < 1) {
        m->kind = MaterialKind::Transparent;
    }
    made.emplace(key, m);
    return m;
}

// Alpha is part of the key here too, but the kind stays unlit whatever its value.
MaterialPtr Glow(const Color& color) {
    static std::map<std::tuple<float, float, float, float>, MaterialPtr> made;
    const auto key = std::make_tuple(color.r, color.g, color.b, color.a);
    if (auto it = made.find(key); it != made.end()) {
        return it->second;
    }
    auto m = std::make_shared<Material>("Glow", color, MaterialKind::Unlit);
    made.emplace(key, m);
    return m;
}

MaterialPtr WaterSurface() {
    // The lambda runs once, on the first call; later calls return the same pointer. The "water"
    // surface is this very material.
    static const MaterialPtr water = [] {
        auto m = std::make_shared<Material>("Water", Color{0.16f, 0.55f, 0.8f, 0.72f},
                                            MaterialKind::Water);
        m->waterTint = {0.1f, 0.42f, 0.62f, 0.8f};
        m->waveHeight = 0.04f;
        m->specular = 0.8f;
        return m;
    }();
    return water;
}

const MeshPtr& UnitBox() {
    static const MeshPtr box = mesh::Box(Vec3(1));
    return box;
}

}  // namespace palette

// Overwrites layers that children were given earlier, so a child that needs a different layer must
// get it after this call. A null object is ignored.
void SetLayerRecursive(GameObject* object, int layer) {
    if (!object) {
        return;
    }
    object->SetLayer(layer);
    for (Transform* child : object->transform()->children()) {
        SetLayerRecursive(child->gameObject(), layer);
    }
}

// A child is compared before its own descendants, and its whole branch before the next sibling. If
// root holds A and X, in that order, and A also holds an X, the one inside A is returned. A null
// root gives null.
Transform* FindDeep(Transform* root, std::string_view name) {
    if (!root) {
        return nullptr;
    }
    for (Transform* child : root->children()) {
        if (child->gameObject()->name() == name) {
            return child;
        }
        if (Transform* t = FindDeep(child, name)) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace rv
