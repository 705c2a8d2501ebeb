/*
 * Each physics tick runs at most one mode routine, chosen by `cameraModo`, and then the shared
 * turn and clamp. The follow routines work out `destino` and close part of the gap through
 * MoveToward, while the first-person ones share `fpsAngle`, so the pitch carries over when
 * switching between them. The clamp comes last and has the final word on position, but the turn
 * before it is worked out from the unclamped position. The two camera setters place the rig
 * outright and leave it in `rotate` for the next tick to carry on.
 */
#include "camera/CameraControl.h"

#include "platform/core/Log.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/spline/BezierSpline.h"
#include "platform/spline/SplineWalker.h"
#include "platform/time/Time.h"
#include "platform/ui/Joystick.h"

#include <algorithm>

namespace rv {
namespace {

// Backwards and a little down, in the camera's own axes (1.02 units long).
const Vec3 kBackAway{0, -0.2f, -1};
constexpr float kFpsWalkPitchMin = 8;
constexpr float kFpsWalkPitchMax = 10;
constexpr float kFpsWalkPitchSpeed = 10;  // degrees per second
constexpr float kJustLookFov = 90;
constexpr float kJustLookWidenSpeed = 10;  // degrees per second
constexpr float kNearestPointAccuracy = 100;

}  // namespace

void CameraControl::Awake() {
    // The corners usually sit under the camera in the scene; left there they
    // would drag the box along with it.
    if (LimitMin) {
        LimitMin->SetParent(nullptr, true);
    }
    if (LimitMax) {
        LimitMax->SetParent(nullptr, true);
    }
    // Keeps the target set at creation; SetFinishedCamera replaces `target` but not this one.
    focusTarget = target;
    // Searches only for references left empty, so ones assigned beforehand win.
    if (!joystick) {
        joystick = FindObjectOfType<Joystick>();
    }
    if (!trackGuide) {
        trackGuide = FindObjectOfType<SplineWalker>();
    }
    if (!trackSpline) {
        trackSpline = FindObjectOfType<BezierSpline>();
    }
    // 8.2 lies inside Walk's band of 8 to 10, so a walk from here starts with no pitch easing.
    fpsAngle = Vec3(8.2f, 0, 0);
}

void CameraControl::Start() {
    cam = GetComponent<Camera>();
    // Only a warning: ClampToLimits repeats the test each tick and does nothing while a corner is
    // missing.
    if (useLimits && (!LimitMin || !LimitMax)) {
        LogWarning("camera rig on '", gameObject()->name(),
                   "': limits are on but a corner is missing; the position is not clamped");
    }
}

void CameraControl::FixedUpdate() {
    const float step = Time::FixedDeltaTime();
    // Read every tick, so a change of screen shape takes effect on the next one. A square screen
    // counts as portrait.
    const float aspectFactor = Screen::Width() > Screen::Height() ? kLandscapeOffsetFactor : 1.0f;

    switch (cameraModo) {
        case CameraModo::back:
            FollowTarget(step, aspectFactor);
            break;
        case CameraModo::stop:
            // Returns rather than breaks, so the turn and clamp after the switch leave a stopped
            // camera's pose alone.
            return;
        case CameraModo::rotate:
            Rotate(step);
            break;
        case CameraModo::track:
            Track();
            return;
        case CameraModo::justLook:
            WidenView(step);
            break;
        case CameraModo::direction:
            FollowGuide(guide, step);
            break;
        case CameraModo::backTrack:
            FollowSpline(step, aspectFactor);
            break;
        case CameraModo::backGuide:
            FollowGuide(guideSum, step);
            break;
        case CameraModo::fps:
            FreeLook(step);
            break;
        case CameraModo::fpsAim:
            Aim(step);
            break;
        case CameraModo::fpsWalk:
            Walk(step);
            break;
        case CameraModo::bullet:
            FollowBullet(step);
            break;
    }
    LookAtTarget(step);
    ClampToLimits();
}

// The offset is in world axes and does not turn with the target. An `offsetNormal` of (0, 5, -10)
// on a landscape screen aims for 4 up and 8 back along world z.
void CameraControl::FollowTarget(float step, float aspectFactor) {
    if (!target) {
        return;
    }
    offsetAtual = offsetNormal;
    destino = target->position() + offsetAtual * aspectFactor;
    MoveToward(destino, smoothVelo, step);
    SnapIfAsked();
}

// Here the offset is in the axes of `by`, so the goal swings round as the guide turns.
void CameraControl::FollowGuide(Transform* by, float step) {
    if (!by) {
        return;
    }
    offsetAtual = offsetNormal;
    destino = by->position() + by->TransformDirection(offsetAtual);
    MoveToward(destino, smoothVelo, step);
    SnapIfAsked();
}

void CameraControl::Rotate(float step) {
    if (!target) {
        return;
    }
    const Vec3 center = target->position();
    // Backs off only while nearer than `rotateDistance`; nothing pulls in a camera that is farther
    // away.
    if (math::Distance(transform()->position(), center) < rotateDistance) {
        transform()->Translate(kBackAway * step);
    }
    // At the default 30 degrees per second a full circle takes 12 seconds.
    transform()->RotateAround(center, math::kUp, rotateVelo * step);
}

// Copies positions with no easing, so the motion is as smooth as the walkers' own. The position is
// set first because LookAt depends on where the camera stands.
void CameraControl::Track() {
    if (trackWalker) {
        transform()->SetPosition(trackWalker->transform()->position());
    }
    if (focusWalker) {
        transform()->LookAt(focusWalker->transform()->position());
    }
}

void CameraControl::WidenView(float step) {
    if (cam && cam->fieldOfView < kJustLookFov) {
        // The min stops the widening at exactly 90: from 60 degrees it takes 3 seconds. A view
        // already wider is left as it is.
        cam->fieldOfView = std::min(cam->fieldOfView + kJustLookWidenSpeed * step, kJustLookFov);
    }
}

void CameraControl::FollowSpline(float step, float aspectFactor) {
    if (!target || !trackSpline || !trackGuide) {
        return;
    }
    const Vec3 targetPosition = target->position();
    // The walker must be placed before the goal is computed, because its transform supplies the
    // axes that turn the offset. The goal itself still hangs on the target's position, not on the
    // spline.
    trackGuide->SetNormalizedPosition(
        trackSpline->FindNearestPoint(targetPosition, kNearestPointAccuracy));
    offsetAtual = offsetNormal;
    destino =
        targetPosition + trackGuide->transform()->TransformDirection(offsetAtual) * aspectFactor;
    MoveToward(destino, smoothVelo, step);
}

// The turn after the switch still runs in this mode, so with `olharPara` on and a target set it
// starts from the rotation written here and moves it toward the target.
void CameraControl::FreeLook(float step) {
    const Vec2 stick = Stick();
    fpsAngle.x += stick.y * fpsVerticalVelo * step;
    fpsAngle.y += stick.x * fpsHorizontalVelo * step;
    transform()->SetEulerAngles(fpsAngle);
}

// Yaw and roll are zeroed and the angles are local, so the heading comes from the parent object,
// if there is one.
void CameraControl::Aim(float step) {
    fpsAngle.y = fpsAngle.z = 0;
    // Written so that bounds authored the wrong way round still clamp.
    const float lo = std::min(fpsVerticalMin, fpsVerticalMax);
    const float hi = std::max(fpsVerticalMin, fpsVerticalMax);
    // Clamped after the stick is added: 39.5 degrees plus 60 x 0.02 is 40.7, held at 40.
    fpsAngle.x = std::clamp(fpsAngle.x + Stick().y * fpsVerticalVelo * step, lo, hi);
    transform()->SetLocalEulerAngles(fpsAngle);
}

void CameraControl::Walk(float step) {
    // Eases the pitch into a gentle downward band rather than snapping to it.
    if (fpsAngle.x > kFpsWalkPitchMax) {
        // The last step can pass the edge by at most 0.2 degrees on a 0.02 s tick. The band is 2
        // degrees wide, so the pitch settles instead of swinging between the two branches.
        fpsAngle.x -= kFpsWalkPitchSpeed * step;
    } else if (fpsAngle.x < kFpsWalkPitchMin) {
        fpsAngle.x += kFpsWalkPitchSpeed * step;
    }
    fpsAngle.y = fpsAngle.z = 0;
    transform()->SetLocalEulerAngles(fpsAngle);
}

void CameraControl::FollowBullet(float step) {
    if (!bullet) {
        return;
    }
    destino = bullet->position() + bullet->TransformDirection(offsetBullet);
    MoveToward(destino, smoothBullet, step);
}

// Starts from the current position each time, so motion slows as it arrives: with a 0.02 s step,
// rate 1 covers 2 percent of the gap and rate 10 covers 20 percent.
void CameraControl::MoveToward(const Vec3& destination, float rate, float step) {
    transform()->SetPosition(math::Lerp(transform()->position(), destination, rate * step));
}

// Must follow MoveToward, so that the exact placement replaces the eased one, and needs a freshly
// set `destino`. Clearing the flag makes it a single jump, with easing back on the next tick.
void CameraControl::SnapIfAsked() {
    if (fixPosition) {
        transform()->SetPosition(destino);
        fixPosition = false;
    }
}

void CameraControl::LookAtTarget(float step) {
    if (!olharPara || !target) {
        return;
    }
    const Vec3 toPoint = target->position() + offsetFocus - transform()->position();
    if (math::Length(toPoint) < 1e-6f) {
        return;  // standing on the look point: no direction to turn to
    }
    const Quat wanted = math::LookRotation(toPoint, math::kUp);
    transform()->SetRotation(
        math::Slerp(transform()->rotation(), wanted, math::Clamp01(smoothFocus * step)));
}

void CameraControl::ClampToLimits() {
    if (!useLimits || !LimitMin || !LimitMax) {
        return;
    }
    const Vec3 a = LimitMin->position();
    const Vec3 b = LimitMax->position();
    // Sorting each axis lets the corners be any opposite pair: (5, 0, -3) and (-5, 8, 3) give a
    // box from (-5, 0, -3) to (5, 8, 3).
    transform()->SetPosition(glm::clamp(transform()->position(), glm::min(a, b), glm::max(a, b)));
}

// A missing joystick reads as centred, so FreeLook and Aim hold their angles.
Vec2 CameraControl::Stick() const {
    return joystick ? Vec2(joystick->Horizontal(), joystick->Vertical()) : Vec2(0);
}

// Starts about 19.6 units from the target, just inside the default `rotateDistance`, so Rotate
// still backs away a little.
void CameraControl::SetMainMenuCamera() {
    offsetFocus = Vec3(0);
    if (target) {
        transform()->SetPosition(target->position() + Vec3(0, 5, -19));
    }
    cameraModo = CameraModo::rotate;
}

// Null is accepted: the camera stays put and Rotate does nothing until a target is set. Otherwise
// it starts about 25.5 units away, beyond the default `rotateDistance`, and only circles.
void CameraControl::SetFinishedCamera(Transform* newTarget) {
    target = newTarget;
    offsetFocus = Vec3(0);
    if (target) {
        transform()->SetPosition(target->position() + Vec3(0, 5, -25));
    }
    cameraModo = CameraModo::rotate;
}

}  // namespace rv
