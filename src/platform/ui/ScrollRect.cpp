/*
 * Scrolls a content rect behind a window by finger, wheel and glide. All three go through MoveBy,
 * which clamps against a range worked out afresh from the two laid-out rects. A pointer down takes
 * the finger and stops any glide, moves drag the content and measure its speed, and the release
 * keeps or drops that speed. Update then plays the glide while no finger is held.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace rv {
namespace {

// Below this (canvas units per second) a glide has stopped.
constexpr float kStopSpeed = 1;
// A finger held still this long before letting go throws nothing.
constexpr double kStillBeforeRelease = 0.1;

}  // namespace

Vec2 ScrollRect::ScrollRange() const {
    const auto* view = GetComponent<RectTransform>();
    // Before both rects are laid out the range is zero, which pins the enabled axes to the start.
    if (!content || !view || !content->laidOut() || !view->laidOut()) {
        return Vec2(0);
    }
    const float contentScale = content->canvasScale(), viewScale = view->canvasScale();
    if (contentScale <= 0 || viewScale <= 0) {
        return Vec2(0);
    }
    // Rects are in pixels, so each is divided by its own scale: content 1200 high at scale 2 is
    // 600 units, a window of 800 is 400, and the range is 200.
    const UiRect& c = content->rect();
    const UiRect& v = view->rect();
    return {std::max(0.0f, c.width / contentScale - v.width / viewScale),
            std::max(0.0f, c.height / contentScale - v.height / viewScale)};
}

Vec2 ScrollRect::Offset() const {
    return content ? content->anchoredPosition : Vec2(0);
}

Vec2 ScrollRect::Clamp(Vec2 offset) const {
    const Vec2 range = ScrollRange();
    // std::clamp would let a NaN through, so one bad axis sends both back to the start.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        offset = Vec2(0);
    }
    // An axis that is switched off passes through unclamped and keeps the position it has.
    return {horizontal ? std::clamp(offset.x, -range.x, 0.0f) : offset.x,
            vertical ? std::clamp(offset.y, 0.0f, range.y) : offset.y};
}

void ScrollRect::SetOffset(Vec2 offset) {
    if (content) {
        content->anchoredPosition = Clamp(offset);
    }
    velocity_ = Vec2(0);
}

void ScrollRect::MoveBy(Vec2 delta) {
    if (!content) {
        return;
    }
    const Vec2 from = content->anchoredPosition;
    Vec2 want = from;
    want.x += horizontal ? delta.x : 0;
    want.y += vertical ? delta.y : 0;
    const Vec2 to = Clamp(want);
    content->anchoredPosition = to;
    // An end reached stops that axis's glide.
    if (to.x != want.x) {
        velocity_.x = 0;
    }
    if (to.y != want.y) {
        velocity_.y = 0;
    }
}

float ScrollRect::UnitsPerPixel() const {
    const auto* view = GetComponent<RectTransform>();
    const float scale = view && view->laidOut() ? view->canvasScale() : 1.0f;
    return scale > 0 ? 1.0f / scale : 1.0f;
}

void ScrollRect::Update() {
    const float dt = Time::UnscaledDeltaTime();
    if (dragging() || velocity_ == Vec2(0) || dt <= 0) {
        if (!dragging() && content) {
            content->anchoredPosition =
                Clamp(content->anchoredPosition);  // the list may have shrunk
        }
        return;
    }
    MoveBy(velocity_ * dt);
    // Raising the rate to dt makes the slowing independent of frame rate: at 0.135, half a second
    // leaves about 0.37 of the speed however many frames it took. The clamp keeps a rate above 1
    // from speeding the glide up.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    if (glm::length(velocity_) < kStopSpeed) {
        velocity_ = Vec2(0);
    }
}

void ScrollRect::OnDisable() {
    finger_ = -1;
    velocity_ = Vec2(0);
}

void ScrollRect::OnPointerDown(const PointerEvent& e) {
    finger_ = e.fingerId;
    lastPosition_ = e.position;
    velocity_ = Vec2(0);  // a touch catches a glide
    lastMoveAt_ = Time::UnscaledNow();
}

void ScrollRect::OnPointerMove(const PointerEvent& e) {
    if (e.fingerId != finger_) {
        return;
    }
    const Vec2 delta = (e.position - lastPosition_) * UnitsPerPixel();
    lastPosition_ = e.position;
    const Vec2 before = Offset();
    MoveBy(delta);
    // Speed comes from the distance really moved after clamping, so pulling against an end builds
    // up no throw.
    const Vec2 moved = Offset() - before;
    const double now = Time::UnscaledNow();
    const float dt = static_cast<float>(now - lastMoveAt_);
    lastMoveAt_ = now;
    // Two moves at the same instant would divide by zero, so the old speed stays. Otherwise the
    // newest sample weighs 0.8: from 100, a sample of 200 gives 180.
    if (dt > 0) {
        // Smoothed, so one uneven frame does not decide the throw.
        velocity_ = glm::mix(velocity_, moved / dt, 0.8f);
    }
}

void ScrollRect::Release() {
    if (!inertia || Time::UnscaledNow() - lastMoveAt_ > kStillBeforeRelease) {
        velocity_ = Vec2(0);
    }
    // Clearing the finger ends dragging(), which lets Update take up whatever speed is left.
    finger_ = -1;
}

void ScrollRect::OnPointerUp(const PointerEvent& e) {
    if (e.fingerId == finger_) {
        Release();
    }
}

void ScrollRect::OnPointerCancel(const PointerEvent& e) {
    if (e.fingerId == finger_) {
        // Unlike a release, a cancelled touch drops its speed even with inertia on.
        finger_ = -1;
        velocity_ = Vec2(0);
    }
}

void ScrollRect::OnScroll(Vec2 notches) {
    if (!std::isfinite(notches.x) || !std::isfinite(notches.y)) {
        return;
    }
    velocity_ = Vec2(0);
    // Wheel away from the user shows what is above (the content moves down),
    // to the right what is right of it.
    MoveBy(-notches * scrollSensitivity);
}

}  // namespace rv
