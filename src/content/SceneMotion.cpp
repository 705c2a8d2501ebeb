/*
 * Spinner adds its turn frame by frame but works out its bob from a running clock and a stored
 * start height, while FaceCamera copies a rotation and FlashOverlay counts down.
 */
#include "content/SceneMotion.h"

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

#include <cmath>

namespace rv {

void Spinner::Start() {
    baseY_ = transform()->localPosition().y;
}

void Spinner::Update() {
    const float dt = Time::DeltaTime();
    clock_ += dt;
    transform()->Rotate({0, degreesPerSecond * dt, 0}, true);
    if (bobHeight != 0) {
        Vec3 p = transform()->localPosition();
        // Set from baseY_ instead of added to, so no error builds up: with bobHeight 0.5 and
        // bobSpeed 1, a clock of 0.25 gives baseY_ + 0.5.
        p.y = baseY_ + bobHeight * std::sin(clock_ * bobSpeed * 2 * math::kPi);
        transform()->SetLocalPosition(p);
    }
}

void FaceCamera::LateUpdate() {
    if (Camera* cam = Camera::Main()) {
        transform()->SetRotation(cam->transform()->rotation());
    }
}

void FlashOverlay::OnEnable() {
    left_ = seconds;
    if (auto* image = GetComponent<Image>()) {
        image->color.a = alpha;
    }
}

void FlashOverlay::Update() {
    left_ -= Time::UnscaledDeltaTime();
    auto* image = GetComponent<Image>();
    // Zero seconds would divide by zero; the fade is then skipped.
    if (image && seconds > 0) {
        image->color.a = alpha * std::fmax(0.0f, left_ / seconds);
    }
    if (left_ <= 0) {
        gameObject()->SetActive(false);
    }
}

}  // namespace rv
