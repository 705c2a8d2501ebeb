/*
 * Flies a second camera after a thrown ball and bends the global time scale while doing so.
 * StartBulletCam sets the target and bullet mode; from then on each physics tick checks the stick,
 * eases time towards timeTarget and runs the current mode. Chase hands over to one of two watch
 * modes, whose timer ends in StopBulletCam. Starting, stopping and switching only set timeTarget;
 * the easing alone touches the time scale.
 */
#include "camera/CameraBullet.h"

#include "match/RaraveduBall.h"
#include "match/SceneNames.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/Joystick.h"
#include "progress/GameManager.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Far smaller than a physics step of 0.02, so it cannot end a watch a whole tick early.
constexpr float kTimerSlack = 1e-4f;

}  // namespace

void CameraBullet::Awake() {
    cam = GetComponent<Camera>();
    joystick = FindObjectOfType<Joystick>();
    // It draws only while it runs; a scene that left it on would hide the
    // main camera from the first frame.
    if (cam) {
        cam->SetEnabled(false);
    }
}

void CameraBullet::StartBulletCam(Transform* target) {
    if (Camera* main = Camera::Main(); main && main != cam.Get()) {
        // Taking over the main camera's pose keeps the picture from jumping; Chase eases away from
        // there.
        transform()->SetPositionAndRotation(main->transform()->position(),
                                            main->transform()->rotation());
    }
    bullet = target;
    // A target without a RaraveduBall is still followed, but no hit can then end the chase.
    bulletScript = target ? target->gameObject()->GetComponent<RaraveduBall>() : nullptr;
    mode = Mode::bullet;
    if (cam) {
        cam->SetEnabled(true);
    }
    if (useTime) {
        timeTarget = timeBullet;
    }
}

void CameraBullet::StopBulletCam() {
    // Mode and target are left as they are, and calling this again changes nothing more; an
    // expired watch timer does so every tick.
    if (cam) {
        cam->SetEnabled(false);
    }
    if (useTime) {
        timeTarget = timeNormal;
    }
}

void CameraBullet::FixedUpdate() {
    const float step = Time::FixedDeltaTime();
    if (cam && cam->enabled() && StickPushed()) {
        StopBulletCam();
    }
    EaseTimeScale(step);
    switch (mode) {
        case Mode::lookHit:
            if (bulletHitObj) {
                LookAt(bulletHitObj->transform()->position());
            }
            WatchTimer(step);
            break;
        case Mode::lookball:
            if (bullet) {
                LookAt(bullet->position());
            }
            WatchTimer(step);
            break;
        case Mode::bullet:
            Chase(step);
            break;
        case Mode::copy:
        case Mode::stay:
            break;
    }
}

bool CameraBullet::StickPushed() const {
    // Each axis is judged alone, in both directions: 0.15 on both does not count, 0.25 on one
    // does.
    return joystick && (std::abs(joystick->Horizontal()) > kStickStop ||
                        std::abs(joystick->Vertical()) > kStickStop);
}

void CameraBullet::EaseTimeScale(float step) {
    const float scale = Time::TimeScale();
    if (scale == 0) {
        return;  // a pause holds time; only the pause lets it go
    }
    // At the defaults a 0.02 step moves the scale by 0.02, so going from 1 to 0.9 takes about five
    // ticks. The min and max stop it from overshooting.
    const float change = timeSmooth * step;
    if (scale < timeTarget) {
        Time::SetTimeScale(std::min(scale + change, timeTarget));
    } else if (scale > timeTarget) {
        Time::SetTimeScale(std::max(scale - change, timeTarget));
    }
}

void CameraBullet::Chase(float step) {
    if (!bullet) {
        return;
    }
    RaraveduBall* ball = bulletScript.Get();
    // An explosive ball ends the show on its first contact; the blast is
    // better seen from the player's eyes.
    if (GameManager::ballExplosive && ball && ball->firstHitObject) {
        StopBulletCam();
    }

    // The offset is turned with the ball's own axes, so a spinning ball swings the wanted position
    // around it.
    destino = bullet->position() + bullet->TransformDirection(offsetBullet);
    // With a rate of 10 and a step of 0.02 the camera covers a fifth of the remaining gap per
    // tick; the clamp keeps large rates from overshooting.
    transform()->SetPosition(
        math::Lerp(transform()->position(), destino, math::Clamp01(smoothBullet * step)));
    LookAt(bullet->position());

    if (!ball) {
        return;
    }
    if (ball->firstHit) {
        bulletHitObj = ball->firstHitObject;
        GameObject* hit = bulletHitObj.Get();
        // An enemy is watched itself; anything else, or a hit object already gone, leaves the view
        // on the ball.
        if (hit && hit->layer() == layers::kEnemy) {
            WatchSwitch(Mode::lookHit);
        } else if (hit && (hit->CompareTag(tags::kExplosive) || hit->CompareTag(tags::kBreak))) {
            StopBulletCam();
        } else {
            WatchSwitch(Mode::lookball);
        }
    }
    // Checked after the hit, so a ball that leaves play on the same tick overrides the enemy
    // watch.
    if (ball->ballOut) {
        WatchSwitch(Mode::lookball);
    }
}

void CameraBullet::LookAt(const Vec3& point) {
    transform()->LookAt(point);
}

void CameraBullet::WatchSwitch(Mode watch) {
    // Chase runs only in bullet mode, so once the mode changes the count is not reset again.
    timeCount = 0;
    mode = watch;
    if (useTime) {
        timeTarget = timeHit;
    }
}

void CameraBullet::WatchTimer(float step) {
    timeCount += step;
    // Fifty steps of 0.02 add up to a hair under 1; without the slack a
    // 1 s watch would last a tick longer.
    if (timeCount >= timeStop - kTimerSlack) {
        StopBulletCam();
    }
}

}  // namespace rv
