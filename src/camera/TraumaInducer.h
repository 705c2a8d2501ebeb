// Shakes the camera once, `Delay` seconds of game time after it starts.
// With a shake receiver in the scene when it is created, that receiver takes
// the full stress; without one, it plays its own particles and every
// receiver within `Range` metres takes (1 - c^2) x MaximumStress, c being
// the distance over `Range`.
#pragma once

#include "platform/scene/Component.h"

namespace rv {

class StressReceiver;

class TraumaInducer : public Component {
public:
    float Delay = 1;  // seconds of scaled time before the shake
    float MaximumStress = 0.6f;
    float Range = 45;  // metres
    bool shakeOnStart = true;
    Ref<StressReceiver> specialTarget;

    void Awake() override;
    void Start() override;

    // Adds `quanto` of stress to the special target, if there is one.
    void Shake(float quanto);
    // Plays every particle emitter on this object and its children.
    void PlayParticles();
    // Stress a receiver `distance` metres away takes from the falloff.
    [[nodiscard]] float StressAt(float distance) const;

private:
    Sequence ShakeTimed();
    void ShakeAround();
};

}  // namespace rv
