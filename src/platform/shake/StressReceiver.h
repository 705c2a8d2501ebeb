// Camera shake driven by stress ("trauma", 0..1). InduceStress adds to it;
// it drains at traumaDecay per second. The shake is
//   maximum x trauma^traumaExponent x smooth noise in [-1, 1]
// per axis: turns in degrees about the object's own x, y, z and moves in
// metres along them, laid on top of the pose others give the object.
//
// The shake is added in LateUpdate and taken off again after the frame has
// been drawn, so everything that reads or moves the object during the frame
// (the camera rig on the physics tick, say) sees the steady pose and the
// shake never builds up. Runs on scaled time unless useUnscaledTime.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace rv {

class StressReceiver : public Component {
public:
    float traumaExponent = 2;
    float traumaDecay = 1.5f;                           // trauma lost per second
    float frequency = 25;                               // how fast the noise wanders, per second
    Vec3 maximumAngularShake{4, 4, 2};                  // degrees
    Vec3 maximumTranslationShake{0.08f, 0.08f, 0.04f};  // metres
    float seed = 0;  // receivers with different seeds shake differently
    bool useUnscaledTime = false;

    // Adds stress; the sum is kept within [0, 1]. Bad values are ignored.
    void InduceStress(float stress);
    [[nodiscard]] float trauma() const { return trauma_; }
    // The shake laid on this frame (zero once it has drained).
    [[nodiscard]] const Vec3& shakeAngles() const { return angles_; }
    [[nodiscard]] const Vec3& shakeOffset() const { return offset_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Sequence TakeOffAfterEachFrame();
    void TakeOff();

    float trauma_ = 0;
    float time_ = 0;
    Vec3 angles_{0};
    Vec3 offset_{0};
    bool applied_ = false;
    Vec3 basePosition_{0};
    Quat baseRotation_ = math::Identity();
    Vec3 shakenPosition_{0};
    Quat shakenRotation_ = math::Identity();
};

}  // namespace rv
