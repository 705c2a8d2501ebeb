// The main camera's rig: one component with twelve modes chosen by
// `cameraModo`. All motion happens on the physics tick. Interpolation rates
// are fractions per second, clamped to 1 per tick, so each tick closes a
// constant share of what is left and never overshoots. Angles in degrees;
// a positive pitch (fpsAngle.x) looks down. Offsets are world units.
// After every mode but `stop` and `track` the rig turns toward the target
// (when `olharPara`) and clamps its position into the limit box (when
// `useLimits`).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class Camera;
class Joystick;
class BezierSpline;
class SplineWalker;

enum class CameraModo {
    back = 0,
    stop = 1,
    rotate = 2,
    track = 3,
    justLook = 4,
    direction = 5,
    backTrack = 6,
    backGuide = 7,
    fps = 8,
    fpsAim = 9,
    fpsWalk = 10,
    bullet = 11,
};

class CameraControl : public Component {
public:
    Ref<Camera> cam;
    bool fixPosition = false;
    CameraModo cameraModo = CameraModo::back;
    CameraModo lastMode = CameraModo::back;
    TransformRef target;
    float smoothVelo = 1;
    float smoothFocus = 10;
    Vec3 destino{0};
    Vec3 offsetNormal{0};
    Vec3 offsetAtual{0};
    Vec3 offsetFocus{0};
    TransformRef focusTarget;
    bool useLimits = true;
    TransformRef LimitMin;
    TransformRef LimitMax;
    bool olharPara = false;
    float rotateVelo = 30;
    float rotateDistance = 20;
    Ref<GameObject> trackWalker;
    Ref<GameObject> focusWalker;
    Ref<BezierSpline> trackSpline;
    Ref<SplineWalker> trackGuide;
    TransformRef guide;
    TransformRef guideSum;
    Ref<Joystick> joystick;
    Vec3 fpsAngle{8.2f, 0, 0};
    float fpsVerticalVelo = 60;
    float fpsHorizontalVelo = 150;
    float fpsVerticalMax = 40;
    float fpsVerticalMin = -40;
    TransformRef bullet;
    Vec3 offsetBullet{0};
    float smoothBullet = 10;

    // Unparents the limit corners so the box stays put, finds the joystick,
    // spline and walker, and resets the first-person angles.
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void SetMainMenuCamera();
    void SetFinishedCamera(Transform* newTarget);

    // Offsets shrink by this on a landscape screen, in `back` and `backTrack`.
    static constexpr float kLandscapeOffsetFactor = 0.8f;

private:
    void FollowTarget(float step, float aspectFactor);
    void FollowGuide(Transform* by, float step);
    void Rotate(float step);
    void Track();
    void WidenView(float step);
    void FollowSpline(float step, float aspectFactor);
    void FreeLook(float step);
    void Aim(float step);
    void Walk(float step);
    void FollowBullet(float step);
    void MoveToward(const Vec3& destination, float rate, float step);
    void SnapIfAsked();
    void LookAtTarget(float step);
    void ClampToLimits();
    [[nodiscard]] Vec2 Stick() const;
};

}  // namespace rv
