/*
 * Turns one finger's touch into a direction of length 0 to 1 and moves the base and knob images to
 * match. OnPointerDown claims the finger and fixes the origin, Follow derives the value and knob
 * position from that origin on each move, and Release resets them. `finger_` holds the owner, -1
 * when free, and events of other fingers are ignored. The origin is in screen pixels but the
 * radius in canvas units, so Follow converts through Scale.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace rv {
namespace {

// Rounds the angle to the nearest step and keeps the length. With a step of 45, a vector at 30
// degrees gives 30 / 45 = 0.67, rounded to 1, so it turns to 45 degrees.
Vec2 SnapDirection(Vec2 v, float stepDegrees) {
    const float angle = std::atan2(v.y, v.x);
    const float step = stepDegrees * math::kDeg2Rad;
    const float snapped = std::round(angle / step) * step;
    const float len = glm::length(v);
    Vec2 out(std::cos(snapped) * len, std::sin(snapped) * len);
    // Keep exact zeros on the axes rather than 1e-8 leftovers.
    if (std::abs(out.x) < 1e-6f) {
        out.x = 0;
    }
    if (std::abs(out.y) < 1e-6f) {
        out.y = 0;
    }
    return out;
}

}  // namespace

Vec2 Joystick::Shape(Vec2 offset, float deadZone, JoystickSnap snap) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        return Vec2(0);
    }
    const float len = glm::length(offset);
    if (len > 1) {
        offset /= len;
    }
    // The dead zone only cuts off and does not rescale: with 0.15, a length of 0.14 reads 0 and
    // 0.2 stays 0.2.
    if (len < deadZone || len <= 0) {
        return Vec2(0);
    }
    switch (snap) {
        case JoystickSnap::None:
            return offset;
        case JoystickSnap::Axes:
            return SnapDirection(offset, 90);
        case JoystickSnap::EightWay:
            return SnapDirection(offset, 45);
    }
    return offset;
}

float Joystick::Scale() const {
    const auto* rt = GetComponent<RectTransform>();
    return rt && rt->laidOut() ? rt->canvasScale() : 1.0f;
}

void Joystick::Start() {
    if (floating && hideWhenReleased) {
        ShowBase(false);
    }
}

void Joystick::OnEnable() {
    // OnDisable leaves the images as they are, so a base still showing then is hidden here.
    if (floating && hideWhenReleased) {
        ShowBase(false);
    }
}

// No hierarchy changes here: this runs while the object is being switched off.
void Joystick::OnDisable() {
    finger_ = -1;
    value_ = Vec2(0);
}

void Joystick::ShowBase(bool show) {
    for (Image* img : {background.Get(), knob.Get()}) {
        if (!img) {
            continue;
        }
        GameObject* o = img->gameObject();
        // Never switch off the zone itself (or anything above it).
        if (o == gameObject() || transform()->IsChildOf(o->transform())) {
            continue;
        }
        if (img == knob.Get() && background && o->transform()->IsChildOf(background->transform())) {
            continue;  // goes with the base
        }
        o->SetActive(show);
    }
}

void Joystick::OnPointerDown(const PointerEvent& e) {
    if (held()) {
        return;
    }
    finger_ = e.fingerId;
    // A floating stick, or one without a base, starts from the touch point and so reads 0 at
    // first. A fixed base uses its own pivot, so an off-centre press gives a value at once.
    if (floating || !background) {
        origin_ = e.position;
        if (background) {
            if (auto* rt = background->GetComponent<RectTransform>()) {
                rt->SetScreenPosition(e.position);
            }
        }
    } else if (auto* rt = background->GetComponent<RectTransform>()) {
        origin_ = rt->ScreenPosition();
    }
    ShowBase(true);
    Follow(e.position);
}

void Joystick::OnPointerMove(const PointerEvent& e) {
    if (e.fingerId == finger_) {
        Follow(e.position);
    }
}

void Joystick::OnPointerUp(const PointerEvent& e) {
    if (e.fingerId == finger_) {
        Release();
    }
}

void Joystick::OnPointerCancel(const PointerEvent& e) {
    OnPointerUp(e);
}

void Joystick::Follow(Vec2 screen) {
    const float scale = Scale();
    const float r = radius > 0 && std::isfinite(radius) ? radius : 1.0f;
    // At scale 2 and radius 150, a finger 150 pixels away is 75 units off, so the raw length is
    // 0.5.
    const Vec2 offsetUnits = (screen - origin_) / scale;
    value_ = Shape(offsetUnits / r, deadZone, snap);

    // The knob follows the raw offset, limited to the radius; the dead zone and snapping affect
    // only `value_`.
    Vec2 knobUnits = offsetUnits;
    const float len = glm::length(knobUnits);
    if (len > r) {
        knobUnits *= r / len;
    }
    if (!knob) {
        return;
    }
    auto* rt = knob->GetComponent<RectTransform>();
    if (!rt) {
        return;
    }
    if (background && knob->transform()->parent() == background->transform()) {
        // Centred on the base, which may have only just been placed.
        rt->anchorMin = rt->anchorMax = Vec2(0.5f);
        rt->anchoredPosition = knobUnits;
    } else {
        rt->SetScreenPosition(origin_ + knobUnits * scale);
    }
}

void Joystick::Release() {
    finger_ = -1;
    value_ = Vec2(0);
    if (knob) {
        if (auto* rt = knob->GetComponent<RectTransform>()) {
            if (background && knob->transform()->parent() == background->transform()) {
                rt->anchoredPosition = Vec2(0);
            } else if (background) {
                // A knob outside the base goes back to the base's pivot; without a base it stays
                // where it was.
                if (auto* base = background->GetComponent<RectTransform>()) {
                    rt->SetScreenPosition(base->ScreenPosition());
                }
            }
        }
    }
    if (floating && hideWhenReleased) {
        ShowBase(false);
    }
}

}  // namespace rv
