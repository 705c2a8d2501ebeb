// The main camera's rig: one component with twelve modes chosen by
// `cameraModo`. All motion happens on the physics tick. Interpolation rates
// are fractions per second, clamped to 1 per tick.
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
    Camera* cam = nullptr;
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

    void SetMainMenuCamera();
    void SetFinishedCamera(Transform* newTarget);
};

}  // namespace rv
