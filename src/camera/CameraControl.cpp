#include "camera/CameraControl.h"

#include "platform/scene/Transform.h"

namespace rv {

void CameraControl::SetMainMenuCamera() {
    offsetFocus = Vec3(0);
    if (target) {
        transform()->SetPosition(target->position() + Vec3(0, 5, -19));
    }
    cameraModo = CameraModo::rotate;
}

void CameraControl::SetFinishedCamera(Transform* newTarget) {
    target = newTarget;
    offsetFocus = Vec3(0);
    if (target) {
        transform()->SetPosition(target->position() + Vec3(0, 5, -25));
    }
    cameraModo = CameraModo::rotate;
}

}  // namespace rv
