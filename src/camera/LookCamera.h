// Keeps its object turned toward a target every frame (the intro camera).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class LookCamera : public Component {
public:
    TransformRef target;

    void Awake() override;
    void Update() override;
};

}  // namespace rv
