// Procedural humanoid bodies on the shared skeleton (1.8 m, feet at the
// root's origin, facing +Z): bone objects named after the skeleton, with the
// visible pieces on children named "Look" so that names tested by the game
// ("Head", "Hip", "Hand") only ever belong to bones.
#pragma once

#include "platform/core/Math.h"

#include <array>
#include <string>

namespace rv {

class GameObject;
class Scene;
class Transform;

struct BodyLook {
    Color skin{0.93f, 0.72f, 0.58f, 1};
    Color shirt{0.85f, 0.2f, 0.25f, 1};
    Color pants{0.2f, 0.25f, 0.4f, 1};
    Color shoes{0.12f, 0.12f, 0.12f, 1};
    Color hair{0.25f, 0.16f, 0.1f, 1};
    bool longHair = false;
    bool cap = false;  // a cap in the shirt colour instead of bare hair
};

// Six looks of the player's skins (1 to 6).
[[nodiscard]] const std::array<BodyLook, 6>& PlayerSkinLooks();
// A few enemy looks; `index` wraps around.
[[nodiscard]] BodyLook EnemyLook(int index, bool female);

// Builds the body under `parent` (or at the scene root); returns its root.
GameObject* BuildBody(Scene& scene, const std::string& name, const BodyLook& look,
                      Transform* parent = nullptr);

}  // namespace rv
