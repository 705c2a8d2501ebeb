#include "camera/CameraBullet.h"

#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Joystick.h"

namespace rv {

void CameraBullet::Awake() {
    cam = GetComponent<Camera>();
    joystick = FindObjectOfType<Joystick>();
}

void CameraBullet::StartBulletCam(Transform* target) {
    if (Camera* main = Camera::Main(); main && main != cam) {
        transform()->SetPositionAndRotation(main->transform()->position(),
                                            main->transform()->rotation());
    }
    bullet = target;
    mode = Mode::bullet;
    if (cam) {
        cam->SetEnabled(true);
    }
    if (useTime) {
        timeTarget = timeBullet;
    }
}

void CameraBullet::StopBulletCam() {
    if (cam) {
        cam->SetEnabled(false);
    }
    if (useTime) {
        timeTarget = timeNormal;
    }
}

}  // namespace rv
