// One flying coin of the coin award: it eases from where it was spawned
// towards the coin counter's corner of the root canvas, spinning, and is
// gone moveTime seconds after it starts. Positions are the coin's anchored
// position in canvas units, measured from the bottom-left corner.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class RectTransform;

class CoinUI : public Component {
public:
    float targetXpercent = 0.9f;
    float targetYpercent = 0.9f;
    Vec3 targetPos{0};  // computed at start; z stays 0
    float moveTime = 1.5f;
    float rotacao = 45;  // degrees per second
    Ref<RectTransform> rectTransform;

    void Start() override;
    void Update() override;

    // The target for a root of this size (canvas units, or screen pixels).
    [[nodiscard]] Vec3 TargetFor(Vec2 rootSize) const;
};

}  // namespace rv
