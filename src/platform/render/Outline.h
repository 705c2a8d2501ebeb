// An outline highlight around the mesh renderers of this object and its
// children, drawn as an inverted hull pushed out by `width` pixels on
// screen. Switch it per object with SetEnabled (or the object's active flag).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <vector>

namespace rv {

class Outline : public Component {
public:
    ~Outline() override;

    Color color{1.0f, 0.85f, 0.1f, 1};
    float width = 4.0f;  // pixels

    [[nodiscard]] static const std::vector<Outline*>& All();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace rv
