// The sun: a directional light shining along its object's forward (+Z)
// axis. Only the first enabled light is used (one sun per scene).
// Intensity multiplies the colour; shadowStrength 0 draws no shadow, 1 a
// black one.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class Light : public Component {
public:
    ~Light() override;

    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.75f;

    // Direction the light travels, unit length.
    [[nodiscard]] Vec3 direction() const;

    // First enabled light, or null.
    [[nodiscard]] static Light* Sun();
    [[nodiscard]] static const std::vector<Light*>& All();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rv
