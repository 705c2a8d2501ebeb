// The named surface looks a map file may use for its boxes ("court", "wall",
// "cover", ...), and the shared meshes and materials of the templates. Every
// material is made once and shared, so equal pieces draw in one batch.
#pragma once

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <string>
#include <string_view>
#include <vector>

namespace rv {

class GameObject;

namespace palette {

// The material of a surface name, or null for a name that is not known.
[[nodiscard]] MaterialPtr Surface(std::string_view name);
// Whether a surface of this name exists, without making its material.
[[nodiscard]] bool IsSurface(std::string_view name);
[[nodiscard]] std::vector<std::string> SurfaceNames();

// A plain lit material of one colour, shared per colour.
[[nodiscard]] MaterialPtr Plain(const Color& color, float specular = 0.15f);
[[nodiscard]] MaterialPtr Glow(const Color& color);  // unlit
[[nodiscard]] MaterialPtr WaterSurface();

// A unit box mesh shared by every box piece (scaled by its object).
[[nodiscard]] const MeshPtr& UnitBox();

}  // namespace palette

class Transform;

// Puts the object and everything under it on a layer.
void SetLayerRecursive(GameObject* object, int layer);
// The first object of that name under `root` (depth first, root excluded).
[[nodiscard]] Transform* FindDeep(Transform* root, std::string_view name);

}  // namespace rv
