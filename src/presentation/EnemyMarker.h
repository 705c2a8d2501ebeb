// A small arrow at the edge of the screen toward an armed enemy that is out
// of view and has a clear line to the player: a throw may come from there.
// The nearest such enemy counts. Hidden outside play and while the player
// has switched it off in the settings. It sits on its own HUD element and
// shows and hides that element's picture, which points right.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

#include <vector>

namespace rv {

class Image;
class Raravedu;
class RaraveduIA;
class RectTransform;

class EnemyMarker : public Component {
public:
    float edgeInset = 60;    // pixels between the arrow's middle and the screen's edge
    Ref<RaraveduIA> target;  // the enemy pointed at now, if any

    void Start() override;
    void LateUpdate() override;

    // Armed, alive and with the player in its line.
    [[nodiscard]] static bool Threatens(const RaraveduIA& enemy);
    // For a point at `viewport` (x, y 0..1 in view, z its depth; behind the
    // camera when negative) on a screen of `screen` pixels: false when it is
    // in view; otherwise where the arrow goes (pixels, inset from the edge)
    // and its angle (degrees, 0 pointing right, counter-clockwise).
    [[nodiscard]] static bool EdgePoint(const Vec3& viewport, Vec2 screen, float inset, Vec2& at,
                                        float& degrees);

private:
    Ref<Raravedu> control_;
    Ref<Image> image_;
    Ref<RectTransform> rect_;
    std::vector<Ref<RaraveduIA>> enemies_;
};

}  // namespace rv
