// The ball camera: a second camera that takes over when the player throws,
// chases the ball, watches what it hits first, eases the time scale down a
// little while it runs and hands back to the main camera. It runs while its
// camera is enabled; the mode logic and the time-scale easing go on every
// physics tick regardless, so a followed ball can still switch modes after a
// stop. Rates are fractions per second of physics step; times in seconds.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace rv {

class Camera;
class Joystick;
class RaraveduBall;

class CameraBullet : public Component {
public:
    enum class Mode { bullet = 0, copy = 1, stay = 2, lookball = 3, lookHit = 4 };

    Mode mode = Mode::bullet;
    Vec3 destino{0};
    Ref<Camera> cam;
    TransformRef bullet;
    Vec3 offsetBullet{0};
    float smoothBullet = 10;
    float timeStop = 1;
    float timeCount = 0;
    Ref<RaraveduBall> bulletScript;
    Ref<Joystick> joystick;
    Ref<GameObject> bulletHitObj;
    bool useTime = true;
    float timeNormal = 1;
    float timeBullet = 0.9f;
    float timeHit = 0.8f;
    float timeSmooth = 1;
    float timeTarget = 1;

    // Stick travel past which the player takes the view back.
    static constexpr float kStickStop = 0.2f;

    // Finds the camera (switched off until a throw) and the joystick.
    void Awake() override;
    void FixedUpdate() override;
    // Called when the player's throw releases the ball.
    void StartBulletCam(Transform* target);
    void StopBulletCam();

private:
    void EaseTimeScale(float step);
    void Chase(float step);
    void LookAt(const Vec3& point);
    void WatchSwitch(Mode watch);
    void WatchTimer(float step);
    [[nodiscard]] bool StickPushed() const;
};

}  // namespace rv
