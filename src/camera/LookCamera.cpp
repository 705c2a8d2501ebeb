/*
 * Falls back to the main camera's transform when no target was assigned, and leaves the rotation
 * alone without either.
 */
#include "camera/LookCamera.h"

#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace rv {

void LookCamera::Awake() {
    if (!target) {
        if (Camera* main = Camera::Main()) {
            target = main->transform();
        }
    }
}

void LookCamera::Update() {
    if (target) {
        transform()->LookAt(target->position());
    }
}

}  // namespace rv
