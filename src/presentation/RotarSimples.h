// Spins its object at a constant rate about its own up axis (axisY) or its
// own forward axis, on scaled time: coins and pickups that turn in place.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class RotarSimples : public Component {
public:
    float velocidade = 70;  // degrees per second
    bool axisY = false;

    void Update() override;
};

}  // namespace rv
