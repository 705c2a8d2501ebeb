// Pulses its object between two uniform local scales: it eases towards
// scaleTarget for scaleTime seconds, then back towards scaleNormal, and so
// on. Each frame moves the fraction scaleTime x frame time (clamped to 1) of
// the way, on scaled time; an object set to scale 0 grows back into view.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class ScaleAnim : public Component {
public:
    float scaleNormal = 1;
    float scaleTarget = 1.3f;
    float scaleTime = 1;  // seconds per phase, and the easing rate
    int sentido = 0;      // 0 growing towards scaleTarget, else shrinking towards scaleNormal
    float tempoAtual = 0;

    void Update() override;
};

}  // namespace rv
