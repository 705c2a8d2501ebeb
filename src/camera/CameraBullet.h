// The ball camera: a second camera that takes over when the player throws,
// chases the ball, watches what it hits first, eases the time scale down a
// little while it runs and hands back to the main camera.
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
    Camera* cam = nullptr;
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

    void Awake() override;
    // Called when the player's throw releases the ball.
    void StartBulletCam(Transform* target);
    void StopBulletCam();
};

}  // namespace rv
