// Scene-wide look of the world: ambient light, distance fog and the sun's
// shadow map. One process-wide instance; a scene's build sets it, Reset()
// restores the defaults. Distances in metres, colours linear 0..1.
#pragma once

#include "platform/core/Math.h"

namespace rv {

struct RenderSettings {
    // Ambient light blends from `ambientGround` (surfaces facing down) to
    // `ambientSky` (facing up).
    Color ambientSky{0.52f, 0.58f, 0.68f, 1};
    Color ambientGround{0.28f, 0.26f, 0.24f, 1};
    float ambientIntensity = 1.0f;

    // Linear fog between fogStart and fogEnd from the camera.
    bool fog = true;
    Color fogColor{0.62f, 0.72f, 0.82f, 1};
    float fogStart = 25.0f;
    float fogEnd = 90.0f;

    // The sun's shadows cover this distance in front of each camera.
    float shadowDistance = 40.0f;
    int shadowMapSize = 2048;
    // Depth bias in shadow-map depth units and offset along the normal in metres.
    float shadowBias = 0.0015f;
    float shadowNormalOffset = 0.03f;

    [[nodiscard]] static RenderSettings& Current();
    static void Reset();
};

}  // namespace rv
