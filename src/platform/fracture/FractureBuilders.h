// Procedural breakables: a glass pane and a wooden box cut into about
// `pieces` box-shaped pieces along jittered lines (Random, so a seed
// replays the same cuts). The result is a Fracturable object whose pieces
// are kinematic until an impact frees them.
//
// Pane: `size` is width (X), height (Y) and thickness (Z), centred on the
// object; the pieces along the edges are its supports (a framed pane).
// Box: `size` is its edges, centred on the object; the bottom layer of
// pieces is its support.
// Units: metres, kilograms per cubic metre.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Material.h"

#include <string>

namespace rv {

class Scene;
class GameObject;
class Transform;

struct FractureSetup {
    int pieces = 12;
    std::string tag = "Break";  // on every piece
    int layer = 0;              // of every piece
    MaterialPtr material;       // null: glass or wood
    float density = 0;          // 0: glass 2500, wood 600
    std::string breakMessage;   // Fracturable::breakMessage
};

GameObject* BuildGlassPane(Scene& scene, const std::string& name, const Vec3& size,
                           const FractureSetup& setup, Transform* parent = nullptr);
GameObject* BuildWoodenBox(Scene& scene, const std::string& name, const Vec3& size,
                           const FractureSetup& setup, Transform* parent = nullptr);

}  // namespace rv
